#include "backends/wayland/WaylandBackend.h"

#include "backends/wayland/LayerShell.h"
#include "backends/wayland/WaylandGlobals.h"
#include "backends/wayland/WaylandMessageBox.h"
#include "backends/wayland/WaylandSeat.h"
#include "backends/wayland/WaylandWindow.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <linux/input-event-codes.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// The toolkit's button mask: 1 left, 2 right, 4 middle.
int16_t toolkitButton(uint32_t button) {
    switch (button) {
    case BTN_LEFT:
        return 1;
    case BTN_RIGHT:
        return 2;
    case BTN_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

WaylandBackend& backendOf(void* data) {
    return *static_cast<WaylandBackend*>(data);
}

// The output's description arrives in pieces and holds from its done event on.
struct OutputDescription {
    WaylandBackend* backend;
    OutputMetrics metrics;
};

const wl_output_listener kOutputListener = {
    .geometry =
        [](void* data, wl_output*, int32_t, int32_t, int32_t width, int32_t height, int32_t, const char*,
           const char*, int32_t) {
            auto* description = static_cast<OutputDescription*>(data);
            description->metrics.widthMillimetres = width;
            description->metrics.heightMillimetres = height;
        },
    .mode =
        [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
            if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
            auto* description = static_cast<OutputDescription*>(data);
            description->metrics.widthPixels = width;
            description->metrics.heightPixels = height;
        },
    .done =
        [](void* data, wl_output*) {
            auto* description = static_cast<OutputDescription*>(data);
            description->backend->outputChanged(description->metrics);
        },
    .scale =
        [](void* data, wl_output*, int32_t factor) {
            static_cast<OutputDescription*>(data)->metrics.scale = std::max(1, factor);
        },
    .name = nullptr, // version 4; the output is bound at 2
    .description = nullptr,
};

void announced(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    WaylandBackend& backend = backendOf(data);
    WaylandGlobals& globals = backend.globals();
    auto bind = [&](const wl_interface* type, uint32_t highest) {
        return wl_registry_bind(registry, name, type, std::min(version, highest));
    };
    std::string_view kind = interface;
    if (kind == wl_compositor_interface.name && !globals.compositor) {
        globals.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
    } else if (kind == wl_subcompositor_interface.name && !globals.subcompositor) {
        globals.subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
    } else if (kind == wl_shm_interface.name && !globals.shm) {
        globals.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (kind == wl_seat_interface.name && !globals.seat) {
        globals.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
        globals.seatVersion = wl_seat_get_version(globals.seat);
        wl_seat_add_listener(globals.seat, &kSeatListener, data);
    } else if (kind == wl_output_interface.name && !globals.output) {
        // Version 3 has the release request: without it the compositor goes on naming the output in
        // the host's surface events after the backend let it go, and the host gets a null output.
        globals.output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
        wl_output_add_listener(globals.output, &kOutputListener, new OutputDescription{&backend, {}});
    } else if (kind == zwlr_layer_shell_v1_interface.name && !globals.layerShellName) {
        // Bound only when a surface needs it: a host that gives its surface never uses it.
        globals.layerShellName = name;
        globals.layerShellVersion = version;
    }
}

const wl_registry_listener kRegistryListener = {
    .global = announced,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

} // namespace

// Every call the backend makes is in version 1; version 3 adds the destroy request.
constexpr uint32_t kLayerShellVersion = 3;

void WaylandGlobals::bind(WaylandBackend& backend) {
    queue = wl_display_create_queue(display);
    queuedDisplay = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(queuedDisplay), queue);
    registry = wl_display_get_registry(queuedDisplay);
    wl_registry_add_listener(registry, &kRegistryListener, &backend);
}

void WaylandGlobals::bindLayerShell() {
    if (layerShell || !layerShellName) return;
    layerShell = static_cast<zwlr_layer_shell_v1*>(
        wl_registry_bind(registry, layerShellName, &zwlr_layer_shell_v1_interface,
                         std::min(layerShellVersion, kLayerShellVersion)));
}

void WaylandGlobals::releaseOutput() {
    if (!output) return;
    delete static_cast<OutputDescription*>(wl_output_get_user_data(output));
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
        wl_output_release(output);
    else
        wl_output_destroy(output);
    output = nullptr;
}

void WaylandGlobals::release() {
    releaseSeatDevices(*this);
    if (seat) {
        if (seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION)
            wl_seat_release(seat);
        else
            wl_seat_destroy(seat);
    }
    releaseOutput();
    if (layerShell) {
        // Before version 3 the protocol has no destroy request: the proxy goes without a word.
        if (zwlr_layer_shell_v1_get_version(layerShell) >= ZWLR_LAYER_SHELL_V1_DESTROY_SINCE_VERSION)
            zwlr_layer_shell_v1_destroy(layerShell);
        else
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(layerShell));
    }
    if (shm) wl_shm_destroy(shm);
    if (subcompositor) wl_subcompositor_destroy(subcompositor);
    if (compositor) wl_compositor_destroy(compositor);
    if (registry) wl_registry_destroy(registry);
    if (queuedDisplay) wl_proxy_wrapper_destroy(queuedDisplay);
    if (queue) wl_event_queue_destroy(queue);
    *this = WaylandGlobals{display};
}

WaylandBackend::WaylandBackend(wl_display* display, wl_surface* hostSurface)
    : m_globals(std::make_unique<WaylandGlobals>()), m_hostSurface(hostSurface) {
    if (!display)
        throw std::runtime_error(
            "no Wayland connection was given: connect to the compositor (WAYLAND_DISPLAY) "
            "first, or choose another backend");
    m_globals->display = display;
    m_globals->bind(*this);
    // The first round trip announces the globals, the second brings the output's description.
    if (wl_display_roundtrip_queue(display, m_globals->queue) < 0 ||
        wl_display_roundtrip_queue(display, m_globals->queue) < 0) {
        m_globals->release();
        throw std::runtime_error(std::string("the Wayland compositor ended the connection while it was asked "
                                             "for its globals: ") +
                                 std::strerror(wl_display_get_error(display)));
    }
    const char* missing = !m_globals->compositor      ? "wl_compositor"
                          : !m_globals->shm           ? "wl_shm"
                          : !m_globals->subcompositor ? "wl_subcompositor"
                                                      : nullptr;
    if (!missing && !hostSurface && !m_globals->layerShellName) missing = "zwlr_layer_shell_v1";
    if (missing) {
        m_globals->release();
        throw std::runtime_error(std::string("the Wayland compositor offers no ") + missing +
                                 (hostSurface ? ""
                                              : ", which a window without the host's surface needs; pass "
                                                "the host's top-level surface") +
                                 (hostSurface ? "; the window cannot be shown on this compositor" : ""));
    }
    // Kept bound while the backend lives: wlroots answers the bind with an enter of the host's
    // surface that names this output, on the host's queue; released before the host dispatches it,
    // the event's output is null, and Qt 6.4 dereferences it (the host dies on sway).
    m_scale = logicalTwipsPerPixel();
    m_painter = std::make_unique<FormPainter>(m_scale);
}

WaylandBackend::~WaylandBackend() {
    m_messageBox.reset();
    // After a lost connection too: the library drops requests then, and frees the proxies.
    m_globals->release();
    if (m_connected) wl_display_flush(m_globals->display);
}

void WaylandBackend::outputChanged(const OutputMetrics& output) {
    // The windows lay out once, at the scale they were made with: the first description counts.
    if (m_painter) return;
    m_output = output;
}

std::unique_ptr<WindowPeer> WaylandBackend::createWindow(Form& form) {
    return std::make_unique<WaylandWindow>(*this, form);
}

void WaylandBackend::openBox(const std::string& prompt) {
    m_messageBox = std::make_unique<WaylandMessageBox>(*this, prompt);
    // Whether the box can be waited for depends on the seat as it is now, not as last heard.
    if (m_connected && !m_globals->seatHasInput())
        wl_display_roundtrip_queue(m_globals->display, m_globals->queue);
}

bool WaylandBackend::boxDone() const {
    if (!m_messageBox || m_messageBox->confirmed() || !m_connected) return true;
    // A box no device can confirm is not waited for, unless it confirms itself in time.
    return !m_globals->seatHasInput() && !m_messageBox->confirmBy();
}

std::optional<WaylandBackend::Clock::time_point> WaylandBackend::boxDeadline() const {
    return m_messageBox ? m_messageBox->confirmBy() : std::nullopt;
}

void WaylandBackend::closeBox() {
    if (m_messageBox && !m_messageBox->confirmed() && m_connected)
        report("a message box was not waited for: the seat has no pointer, touch screen or keyboard to "
               "confirm it with: \"" +
               m_messageBox->prompt() + "\"");
    m_messageBox.reset();
    if (m_connected) wl_display_flush(m_globals->display);
}

std::optional<PixelRect> WaylandBackend::openMessageBoxButton() const {
    if (!m_messageBox) return std::nullopt;
    return m_messageBox->buttonOnHost();
}

void WaylandBackend::processPending() {
    if (m_connected) {
        paintAndFlush();
        wl_display_roundtrip_queue(m_globals->display, m_globals->queue);
        checkConnection();
    }
    dispatch();
}

int WaylandBackend::connectionDescriptor() const {
    return wl_display_get_fd(m_globals->display);
}

bool WaylandBackend::eventsWaiting() const {
    if (!m_connected) return false;
    // Fails only while the queue holds events; otherwise the read it prepared is called off at once.
    if (wl_display_prepare_read_queue(m_globals->display, m_globals->queue) != 0) return true;
    wl_display_cancel_read(m_globals->display);
    return false;
}

void WaylandBackend::dispatchEvents() {
    if (!m_connected) return;
    wl_display* display = m_globals->display;
    // What another reader of the connection queued for the backend, then what the socket holds now.
    wl_display_dispatch_queue_pending(display, m_globals->queue);
    if (wl_display_prepare_read_queue(display, m_globals->queue) == 0) {
        pollfd readable{wl_display_get_fd(display), POLLIN, 0};
        if (poll(&readable, 1, 0) > 0)
            wl_display_read_events(display);
        else
            wl_display_cancel_read(display);
    }
    wl_display_dispatch_queue_pending(display, m_globals->queue);
    checkConnection();
}

void WaylandBackend::sleep(int timeoutMilliseconds) {
    wl_display* display = m_globals->display;
    bool reading = m_connected && wl_display_prepare_read_queue(display, m_globals->queue) == 0;
    // Events already queued are handled at once; so is a socket that broke.
    if (m_connected && !reading) return;
    if (reading && wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return;
    }
    pollfd watched[2] = {{wakeDescriptor(), POLLIN, 0},
                         {reading ? wl_display_get_fd(display) : -1, POLLIN, 0}};
    poll(watched, 2, timeoutMilliseconds);
    if (!reading) return;
    if (watched[1].revents & (POLLIN | POLLHUP | POLLERR))
        wl_display_read_events(display);
    else
        wl_display_cancel_read(display);
}

void WaylandBackend::checkConnection() {
    if (!m_connected) return;
    int error = wl_display_get_error(m_globals->display);
    if (!error) return;
    m_connected = false;
    for (WaylandWindow* window : m_windows)
        window->connectionLost();
    report(std::string("the Wayland compositor ended the connection (") + std::strerror(error) +
           "): the window is no longer shown; restart the panel once the compositor runs again");
}

void WaylandBackend::paintAndFlush() {
    if (!m_connected) return;
    for (WaylandWindow* window : m_windows)
        window->paintPending();
    if (m_messageBox) m_messageBox->paintPending();
    wl_display_flush(m_globals->display);
}

void WaylandBackend::hostSurfaceGone() {
    if (!m_hostSurface) return;
    for (WaylandWindow* window : m_windows)
        window->leaveHost();
    m_hostSurface = nullptr;
    for (WaylandWindow* window : m_windows)
        window->takeLayerSurface();
    if (m_connected) wl_display_flush(m_globals->display);
    report(offersLayerShell()
               ? "the host's surface is gone: the window shows on an overlay layer surface instead"
               : "the host's surface is gone: the window is not shown until the host gives a new one");
}

zwlr_layer_shell_v1* WaylandBackend::layerShell() {
    m_globals->bindLayerShell();
    return m_globals->layerShell;
}

bool WaylandBackend::offersLayerShell() const {
    return m_globals->layerShellName != 0;
}

void WaylandBackend::commitHost() {
    if (!m_hostSurface || !m_connected) return;
    if (commitHostSurface)
        commitHostSurface();
    else
        wl_surface_commit(m_hostSurface);
}

void WaylandBackend::report(const std::string& what) {
    if (onFailure) {
        try {
            onFailure(what);
            return;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "ostrel wayland backend: reporting a failure failed: %s\n", failure.what());
        }
    }
    std::fprintf(stderr, "ostrel wayland backend: %s\n", what.c_str());
}

void WaylandBackend::detach(WaylandWindow& window) {
    std::erase(m_windows, &window);
}

WaylandWindow* WaylandBackend::windowOf(wl_surface* surface) const {
    for (WaylandWindow* window : m_windows)
        if (surface && window->surface() == surface) return window;
    return nullptr;
}

void WaylandBackend::pointerEntered(wl_surface* surface, double x, double y) {
    m_pointerSurface = surface;
    m_pointerX = x;
    m_pointerY = y;
}

void WaylandBackend::pointerLeft(wl_surface* surface) {
    if (m_pointerSurface == surface) m_pointerSurface = nullptr;
    m_moveWaiting = false;
}

void WaylandBackend::pointerMoved(double x, double y) {
    m_pointerX = x;
    m_pointerY = y;
    m_moveWaiting = true;
    // Before version 5 no frame event groups the pointer's events.
    if (m_globals->pointerVersion < WL_POINTER_FRAME_SINCE_VERSION) pointerFrame();
}

void WaylandBackend::pointerFrame() {
    if (!m_moveWaiting) return;
    m_moveWaiting = false;
    // The window does not follow the pointer while a message box waits.
    if (modalLoopRunning()) return;
    if (WaylandWindow* window = windowOf(m_pointerSurface))
        window->pointerMoved(m_pointerX, m_pointerY, m_buttons);
}

void WaylandBackend::pointerButton(uint32_t button, bool pressed) {
    int16_t which = toolkitButton(button);
    if (!which) return;
    // A motion of the same frame comes first: the press is at the pointer's newest place.
    pointerFrame();
    m_buttons = static_cast<int16_t>(pressed ? (m_buttons | which) : (m_buttons & ~which));
    if (modalLoopRunning()) {
        if (m_messageBox)
            m_messageBox->pointerButton(m_pointerSurface, m_pointerX, m_pointerY, which, pressed);
        return;
    }
    WaylandWindow* window = windowOf(m_pointerSurface);
    if (!window) return;
    if (pressed)
        window->pointerPressed(m_pointerX, m_pointerY, which);
    else
        window->pointerReleased(m_buttons);
}

} // namespace platform
