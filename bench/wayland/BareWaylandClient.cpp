/*
 * Connects to the Wayland display, puts up a grey full-screen host surface and shows a drawn scene
 * on a subsurface of it until the scene is removed. The constructor binds the globals through the
 * registry listener, waits for the first configure and attaches the background; showing, idling
 * and removing then work on the State it filled. The listeners hold a plain pointer to that State,
 * so it stays at one heap address as long as the connection. One scene is held at a time:
 * removeScene belongs between two showScene calls.
 */
#include "BareWaylandClient.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace waylandbench {

struct BareWaylandClient::State {
    wl_display* display{nullptr};
    wl_compositor* compositor{nullptr};
    wl_subcompositor* subcompositor{nullptr};
    wl_shm* shm{nullptr};
    xdg_wm_base* shell{nullptr};
    wl_surface* host{nullptr};
    xdg_surface* hostShell{nullptr};
    xdg_toplevel* toplevel{nullptr};
    // Set by the first xdg_surface configure and not cleared again; the constructor's dispatch
    // loop ends on it.
    bool configured{false};
    int width{1280};
    int height{1024};
    // Null means that no scene is shown; removeScene tests this field alone for all five scene
    // fields.
    wl_surface* surface{nullptr};
    wl_subsurface* subsurface{nullptr};
    wl_buffer* buffer{nullptr};
    void* memory{nullptr};
    size_t size{0};
};

namespace {

using State = BareWaylandClient::State;

const xdg_wm_base_listener kShell = {
    .ping = [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); }};
const xdg_surface_listener kShellSurface = {
    .configure = [](void* data, xdg_surface* surface, uint32_t serial) {
        xdg_surface_ack_configure(surface, serial);
        static_cast<State*>(data)->configured = true;
    }};
// These events come before the xdg_surface configure that closes the sequence, so the size is
// settled once configured is true. The two null handlers belong to later protocol versions than
// the version 1 bound below.
const xdg_toplevel_listener kToplevel = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
            auto* state = static_cast<State*>(data);
            // Zero leaves the choice to the client: a configure of 1920 by 0 sets the width and
            // keeps the height of 1024.
            if (width > 0) state->width = width;
            if (height > 0) state->height = height;
        },
    .close = [](void*, xdg_toplevel*) {},
    .configure_bounds = nullptr,
    .wm_capabilities = nullptr,
};
const wl_registry_listener kRegistry = {
    .global =
        [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
            auto* state = static_cast<State*>(data);
            std::string_view kind = interface;
            // Version 4 is the first with wl_surface_damage_buffer, which both surfaces use.
            if (kind == wl_compositor_interface.name)
                state->compositor = static_cast<wl_compositor*>(
                    wl_registry_bind(registry, name, &wl_compositor_interface, 4));
            else if (kind == wl_subcompositor_interface.name)
                state->subcompositor = static_cast<wl_subcompositor*>(
                    wl_registry_bind(registry, name, &wl_subcompositor_interface, 1));
            else if (kind == wl_shm_interface.name)
                state->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
            else if (kind == xdg_wm_base_interface.name) {
                state->shell =
                    static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
                xdg_wm_base_add_listener(state->shell, &kShell, state);
            }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// A buffer of the whole host surface in one colour, so that the compositor shows it.
wl_buffer* filledBuffer(State& state, int width, int height, void** memory, size_t* size) {
    // Four bytes a pixel: 1280 by 1024 gives a stride of 5120 and a size of 5242880 bytes. The
    // memory starts as zeros, and the callers write the pixels through *memory before they attach
    // the buffer.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    *size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    int fd = memfd_create("bare", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(*size)) != 0) throw std::runtime_error("no shared memory");
    *memory = mmap(nullptr, *size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    wl_shm_pool* pool = wl_shm_create_pool(state.shm, fd, static_cast<int32_t>(*size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory alive, and neither the mapping nor the queued request
    // needs this descriptor any more.
    wl_shm_pool_destroy(pool);
    ::close(fd);
    return buffer;
}

} // namespace

BareWaylandClient::BareWaylandClient() : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.display = wl_display_connect(nullptr);
    if (!state.display) throw std::runtime_error("the bare client finds no compositor");
    wl_registry* registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(registry, &kRegistry, &state);
    // Returns after the globals present at connection have been announced, so the pointers used
    // below are bound by then.
    wl_display_roundtrip(state.display);
    state.host = wl_compositor_create_surface(state.compositor);
    state.hostShell = xdg_wm_base_get_xdg_surface(state.shell, state.host);
    xdg_surface_add_listener(state.hostShell, &kShellSurface, &state);
    state.toplevel = xdg_surface_get_toplevel(state.hostShell);
    xdg_toplevel_add_listener(state.toplevel, &kToplevel, &state);
    xdg_toplevel_set_fullscreen(state.toplevel, nullptr);
    // A commit without a buffer asks for the first configure; attaching one before that configure
    // is acknowledged is a protocol error.
    wl_surface_commit(state.host);
    while (!state.configured)
        wl_display_dispatch(state.display);
    void* memory = nullptr;
    size_t size = 0;
    wl_buffer* background = filledBuffer(state, state.width, state.height, &memory, &size);
    std::fill_n(static_cast<uint32_t*>(memory), size / 4, 0x808080u);
    xdg_surface_set_window_geometry(state.hostShell, 0, 0, state.width, state.height);
    wl_surface_attach(state.host, background, 0, 0);
    wl_surface_damage_buffer(state.host, 0, 0, state.width, state.height);
    wl_surface_commit(state.host);
    wl_display_roundtrip(state.display);
}

BareWaylandClient::~BareWaylandClient() {
    // Sends requests, so it has to run before the disconnect.
    removeScene();
    wl_display_disconnect(m_state->display);
}

void BareWaylandClient::showScene(const linuxbench::PanelScene& scene) {
    State& state = *m_state;
    state.surface = wl_compositor_create_surface(state.compositor);
    state.subsurface = wl_subcompositor_get_subsurface(state.subcompositor, state.surface, state.host);
    // A subsurface starts synchronized, and its commits would then wait for the host's next
    // commit.
    wl_subsurface_set_desync(state.subsurface);
    wl_subsurface_set_position(state.subsurface, scene.left, scene.top);
    // The position takes effect with the parent's commit. Nothing shows yet, as the subsurface has
    // no buffer.
    wl_surface_commit(state.host);
    state.buffer = filledBuffer(state, scene.width, scene.height, &state.memory, &state.size);
    // Cairo draws straight into the shared memory, so the stride must be the one filledBuffer gave
    // the buffer.
    cairo_surface_t* target = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(state.memory), CAIRO_FORMAT_RGB24, scene.width, scene.height,
        cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, scene.width));
    cairo_t* cr = cairo_create(target);
    linuxbench::drawPanelScene(cr, scene);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
    wl_surface_attach(state.surface, state.buffer, 0, 0);
    wl_surface_damage_buffer(state.surface, 0, 0, scene.width, scene.height);
    wl_surface_commit(state.surface);
    // Returns once the compositor has processed the commit, which puts that work inside the time
    // measureStart takes.
    wl_display_roundtrip(state.display);
}

void BareWaylandClient::removeScene() {
    State& state = *m_state;
    if (!state.surface) return;
    wl_subsurface_destroy(state.subsurface);
    wl_surface_destroy(state.surface);
    wl_buffer_destroy(state.buffer);
    munmap(state.memory, state.size);
    wl_surface_commit(state.host);
    wl_display_roundtrip(state.display);
    // Makes a second call, such as the destructor's, do nothing; the other fields stay stale until
    // showScene overwrites them.
    state.surface = nullptr;
}

void BareWaylandClient::idle(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kInterval = std::chrono::milliseconds(500);
    wl_display* display = m_state->display;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    Clock::time_point tick = Clock::now() + kInterval;
    while (Clock::now() < end) {
        // Fails while events are still queued, so they are dispatched first. After a success the
        // read must be either carried out or cancelled, as both branches below do.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Queued requests, such as a pong, must leave before the loop sleeps.
        wl_display_flush(display);
        pollfd connection{wl_display_get_fd(display), POLLIN, 0};
        const Clock::time_point next = std::min(tick, end);
        // Rounded up so that a remaining 0.4 ms waits 1 ms instead of spinning on zero timeouts.
        // The clamp matters too: a negative timeout would make poll wait without end.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        poll(&connection, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
        if (connection.revents & POLLIN)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
        wl_display_dispatch_pending(display);
        // Counts from the planned tick, not from now, so late wake-ups do not add up to a drift.
        if (Clock::now() >= tick) tick += kInterval;
    }
}

} // namespace waylandbench
