/*
 * Connects to a Wayland compositor, puts up one full-screen xdg-shell top-level and paints the
 * panel into shared-memory buffers for it. One heap-allocated State ties it together: its address
 * is the user data of every listener, so the callbacks write size, close request and key count
 * there and the accessors read them back. The constructor returns only after the first configure,
 * since no buffer may be attached before it. Later events arrive only while the display is
 * dispatched, and a new size takes effect at the next paint.
 */
#include "ostrel-check/WaylandPanelSurface.h"

#include "backends/wayland/ShmBuffer.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace player {

// Holds raw protocol objects that release frees by hand. The listeners keep this address, so a
// State must not move while its connection is open.
struct WaylandPanelSurface::State {
    wl_display* display{nullptr};
    wl_registry* registry{nullptr};
    wl_compositor* compositor{nullptr};
    wl_shm* shm{nullptr};
    wl_seat* seat{nullptr};
    wl_keyboard* keyboard{nullptr};
    xdg_wm_base* shell{nullptr};
    wl_surface* surface{nullptr};
    xdg_surface* shellSurface{nullptr};
    xdg_toplevel* toplevel{nullptr};
    xkb_context* keys{nullptr};
    xkb_keymap* keymap{nullptr};
    xkb_state* keyState{nullptr};
    std::vector<std::unique_ptr<platform::ShmBuffer>> buffers;
    // The panel size is what the host asked for and stays fixed; width and height follow the
    // compositor and are 0 until the first top-level configure.
    int panelWidth{0};
    int panelHeight{0};
    int width{0};
    int height{0};
    bool configured{false};
    bool closeAsked{false};
    int languageKeys{0};
};

namespace {

using State = WaylandPanelSurface::State;

State& stateOf(void* data) {
    return *static_cast<State*>(data);
}

// A compositor may treat a client that leaves pings unanswered as hung, so the display has to be
// dispatched regularly.
const xdg_wm_base_listener kShellListener = {
    .ping = [](void*, xdg_wm_base* shell, uint32_t serial) { xdg_wm_base_pong(shell, serial); },
};

const xdg_surface_listener kShellSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, uint32_t serial) {
            // The acknowledgement must precede the commit that answers this configure, which is
            // the next paint. The top-level's configure comes before this event, so width and
            // height are set once configured is true.
            xdg_surface_ack_configure(surface, serial);
            stateOf(data).configured = true;
        },
};

const xdg_toplevel_listener kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
            State& state = stateOf(data);
            // Zero: the client chooses, and the panel's size it is.
            state.width = width > 0 ? width : state.panelWidth;
            state.height = height > 0 ? height : state.panelHeight;
        },
    .close = [](void* data, xdg_toplevel*) { stateOf(data).closeAsked = true; },
    .configure_bounds = nullptr, // version 4; the shell is bound at 2
    .wm_capabilities = nullptr,
};

// Takes ownership of fd, so each path closes it; the mapping outlives the descriptor. A keymap
// that cannot be mapped or compiled leaves the previous one in use.
void keymapArrived(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
    State& state = stateOf(data);
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        ::close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (text == MAP_FAILED) return;
    xkb_keymap* keymap = xkb_keymap_new_from_string(state.keys, static_cast<const char*>(text),
                                                    XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
    munmap(text, size);
    if (!keymap) return;
    // The state goes first, as it was made from the keymap about to be dropped.
    if (state.keyState) xkb_state_unref(state.keyState);
    if (state.keymap) xkb_keymap_unref(state.keymap);
    state.keymap = keymap;
    state.keyState = xkb_state_new(keymap);
}

const wl_keyboard_listener kKeyboardListener = {
    .keymap = keymapArrived,
    .enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
    .leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
    .key =
        [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t pressed) {
            State& state = stateOf(data);
            // Presses before a usable keymap are ignored, and releases never count. The symbol
            // depends on layout and modifiers: on a US layout the L key is evdev 38, looked up as
            // 46, and gives `l`, while Shift makes it `L`, which is not counted.
            if (pressed != WL_KEYBOARD_KEY_STATE_PRESSED || !state.keyState) return;
            // Evdev codes are the keymap's minus 8.
            if (xkb_state_key_get_one_sym(state.keyState, key + 8) == XKB_KEY_l) ++state.languageKeys;
        },
    .modifiers =
        [](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
           uint32_t group) {
            State& state = stateOf(data);
            // The compositor sends the layout already resolved, so group goes in as the locked
            // layout and the other two stay 0.
            if (state.keyState)
                xkb_state_update_mask(state.keyState, depressed, latched, locked, 0, 0, group);
        },
    .repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
};

const wl_seat_listener kSeatListener = {
    .capabilities =
        [](void* data, wl_seat* seat, uint32_t capabilities) {
            State& state = stateOf(data);
            // Capabilities are sent again whenever they change; the second test keeps one keyboard
            // from being taken twice.
            if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !state.keyboard) {
                state.keyboard = wl_seat_get_keyboard(seat);
                wl_keyboard_add_listener(state.keyboard, &kKeyboardListener, data);
            }
        },
    .name = [](void*, wl_seat*, const char*) {},
};

// Runs once per global and binds the first of each kind needed. Binding above the announced
// version is a protocol error, hence the std::min; the upper limits keep out events the listeners
// have no handler for, so raising one means filling in its listener first.
void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    State& state = stateOf(data);
    std::string_view kind = interface;
    if (kind == wl_compositor_interface.name && !state.compositor) {
        state.compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (kind == wl_shm_interface.name && !state.shm) {
        state.shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    } else if (kind == xdg_wm_base_interface.name && !state.shell) {
        state.shell = static_cast<xdg_wm_base*>(
            wl_registry_bind(registry, name, &xdg_wm_base_interface, std::min(version, 2u)));
        xdg_wm_base_add_listener(state.shell, &kShellListener, data);
    } else if (kind == wl_seat_interface.name && !state.seat) {
        state.seat = static_cast<wl_seat*>(
            wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
        wl_seat_add_listener(state.seat, &kSeatListener, data);
    }
}

const wl_registry_listener kRegistryListener = {
    .global = announced,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// Tears down in protocol order: the top-level before its xdg_surface, that before the wl_surface,
// the shell after the surfaces made from it, and the connection last, since destroying a proxy
// needs it. Null members are skipped, so a half-built State is fine, but pointers are not reset:
// call it once per State.
void release(State& state) {
    state.buffers.clear();
    if (state.toplevel) xdg_toplevel_destroy(state.toplevel);
    if (state.shellSurface) xdg_surface_destroy(state.shellSurface);
    if (state.surface) wl_surface_destroy(state.surface);
    if (state.keyboard) wl_keyboard_destroy(state.keyboard);
    if (state.seat) wl_seat_destroy(state.seat);
    if (state.shell) xdg_wm_base_destroy(state.shell);
    if (state.shm) wl_shm_destroy(state.shm);
    if (state.compositor) wl_compositor_destroy(state.compositor);
    if (state.registry) wl_registry_destroy(state.registry);
    if (state.keyState) xkb_state_unref(state.keyState);
    if (state.keymap) xkb_keymap_unref(state.keymap);
    if (state.keys) xkb_context_unref(state.keys);
    if (state.display) wl_display_disconnect(state.display);
}

} // namespace

// When this throws, the destructor does not run, so failures after connecting call release
// themselves. A failed connect has nothing to free yet.
WaylandPanelSurface::WaylandPanelSurface(int panelWidth, int panelHeight, const std::string& title)
    : m_state(std::make_unique<State>()) {
    State& state = *m_state;
    state.panelWidth = panelWidth;
    state.panelHeight = panelHeight;
    state.display = wl_display_connect(nullptr);
    if (!state.display) {
        const char* name = std::getenv("WAYLAND_DISPLAY");
        throw std::runtime_error(std::string("cannot connect to the Wayland compositor '") +
                                 (name ? name : "wayland-0") +
                                 "': check that it runs and that XDG_RUNTIME_DIR is this session's, or use "
                                 "scripts/with-wayland.sh, or choose another backend");
    }
    state.keys = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    state.registry = wl_display_get_registry(state.display);
    wl_registry_add_listener(state.registry, &kRegistryListener, &state);
    // One round trip delivers all globals present now, so whatever is still null afterwards is not
    // offered. A seat is optional: without one only the key count is lost.
    wl_display_roundtrip(state.display);
    if (!state.compositor || !state.shm || !state.shell) {
        release(state);
        throw std::runtime_error(
            "the Wayland compositor offers no xdg-shell (xdg_wm_base), wl_compositor or wl_shm: "
            "the panel's screen needs a desktop or kiosk compositor");
    }
    state.surface = wl_compositor_create_surface(state.compositor);
    state.shellSurface = xdg_wm_base_get_xdg_surface(state.shell, state.surface);
    xdg_surface_add_listener(state.shellSurface, &kShellSurfaceListener, &state);
    state.toplevel = xdg_surface_get_toplevel(state.shellSurface);
    xdg_toplevel_add_listener(state.toplevel, &kToplevelListener, &state);
    xdg_toplevel_set_title(state.toplevel, title.c_str());
    xdg_toplevel_set_app_id(state.toplevel, "ostrel-check");
    xdg_toplevel_set_fullscreen(state.toplevel, nullptr);
    // This commit carries no buffer on purpose: it asks for the first configure, which the loop
    // below waits for.
    wl_surface_commit(state.surface);
    while (!state.configured) {
        if (wl_display_dispatch(state.display) < 0) {
            release(state);
            throw std::runtime_error(
                "the Wayland compositor ended the connection before it showed the panel's screen");
        }
    }
}

WaylandPanelSurface::~WaylandPanelSurface() {
    release(*m_state);
}

wl_display* WaylandPanelSurface::display() const {
    return m_state->display;
}
wl_surface* WaylandPanelSurface::surface() const {
    return m_state->surface;
}
int WaylandPanelSurface::width() const {
    return m_state->width;
}
int WaylandPanelSurface::height() const {
    return m_state->height;
}
bool WaylandPanelSurface::closeAsked() const {
    return m_state->closeAsked;
}
// Reading resets the count, so each press is handed out once; closeAsked, by contrast, stays true
// once set.
int WaylandPanelSurface::takeLanguageKeys() {
    return std::exchange(m_state->languageKeys, 0);
}

void WaylandPanelSurface::paint(const std::function<void(cairo_t* cr)>& painter) {
    State& state = *m_state;
    // Never smaller than the panel: a screen configured smaller shows the panel's top left part
    // through the window geometry. cage 0.1 shows no frame after a top-level's buffer shrank (its
    // first buffer is always drawn before cage configures the screen's size).
    const int width = std::max(state.width, state.panelWidth);
    const int height = std::max(state.height, state.panelHeight);
    // Buffers of an old size go only once the compositor has let go of them; busy ones wait for a
    // later paint.
    std::erase_if(state.buffers, [&](const auto& buffer) {
        return !buffer->busy() && (buffer->width() != width || buffer->height() != height);
    });
    platform::ShmBuffer* free = nullptr;
    for (auto& buffer : state.buffers)
        if (!buffer->busy() && buffer->width() == width && buffer->height() == height) free = buffer.get();
    // With every fitting buffer still busy, another is added rather than waiting or drawing over
    // pixels being shown.
    if (!free) {
        state.buffers.push_back(std::make_unique<platform::ShmBuffer>(state.shm, width, height));
        free = state.buffers.back().get();
    }
    cairo_t* cr = cairo_create(free->surface());
    // A reused buffer still holds an earlier frame, so all of it is blackened before the clip
    // confines the painter to the panel.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_rectangle(cr, 0, 0, state.panelWidth, state.panelHeight);
    cairo_clip(cr);
    painter(cr);
    cairo_destroy(cr);
    // The geometry is the panel's own: a subsurface dragged past its edge must not make the
    // top-level larger than the full screen the compositor configured (Weston ends the client then).
    xdg_surface_set_window_geometry(state.shellSurface, 0, 0, state.width, state.height);
    wl_surface_attach(state.surface, free->attachable(), 0, 0);
    wl_surface_damage_buffer(state.surface, 0, 0, width, height);
    // Geometry, buffer and damage are all pending state that this commit applies together.
    wl_surface_commit(state.surface);
}

} // namespace player
