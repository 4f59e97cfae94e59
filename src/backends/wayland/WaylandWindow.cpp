#include "backends/wayland/WaylandWindow.h"

#include "backends/cairo/RegionRects.h"
#include "backends/wayland/LayerShell.h"
#include "backends/wayland/ShmBuffer.h"
#include "backends/wayland/WaylandBackend.h"
#include "backends/wayland/WaylandGlobals.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace platform {

namespace {

// Two buffers suffice while the compositor releases them; a third covers one that it holds on to.
constexpr std::size_t kMostBuffers = 3;

// A failure in the program's handler must not end the event loop that called it.
template <class F> void guarded(const char* what, F&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel wayland backend: %s failed: %s\n", what, failure.what());
    }
}

// Screen pixels to the compositor's surface units, which count scale pixels as one.
int toSurfaceUnits(int pixels, int scale) {
    return static_cast<int>(std::floor(static_cast<double>(pixels) / scale));
}

// A buffer's size must be a whole multiple of its scale.
int bufferSize(int pixels, int scale) {
    return (std::max(1, pixels) + scale - 1) / scale * scale;
}

WaylandWindow& windowOf(void* data) {
    return *static_cast<WaylandWindow*>(data);
}

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = [](void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t,
                    uint32_t) { windowOf(data).layerConfigured(serial); },
    .closed = [](void* data, zwlr_layer_surface_v1*) { windowOf(data).layerClosed(); },
};

} // namespace

// A place sent to the compositor, known to be applied once the round trip after it comes back.
struct WaylandWindow::PendingPlace {
    WaylandWindow* window;
    wl_callback* callback;
    int x;
    int y;
};

WaylandWindow::WaylandWindow(WaylandBackend& backend, Form& form)
    : BackendWindow(backend, form), m_backend(backend), m_unpresented(cairo_region_create()) {
    FormGeometry geometry(m_form, m_backend.scale());
    m_x = m_form.pixelLeft();
    m_y = m_form.pixelTop();
    m_width = geometry.windowWidth();
    m_height = geometry.windowHeight();
    m_bufferScale = std::max(1, m_backend.output().scale);
    m_dead = !m_backend.connected();
    if (!m_dead) {
        m_surface = wl_compositor_create_surface(m_backend.globals().compositor);
        if (m_bufferScale > 1) wl_surface_set_buffer_scale(m_surface, m_bufferScale);
        makeRole();
    }
    m_backend.attach(*this);
    startDesignTimers();
    m_repaint.resize(m_width, m_height);
    syncVisibility();
}

WaylandWindow::~WaylandWindow() {
    m_backend.detach(*this);
    // After a lost connection the proxies still go: requests on them are dropped by the library.
    for (auto& place : m_pendingPlaces)
        if (place->callback) wl_callback_destroy(place->callback);
    dropRole();
    m_buffers.clear();
    if (m_surface) wl_surface_destroy(m_surface);
    m_backend.commitHost();
}

void WaylandWindow::makeRole() {
    WaylandGlobals& globals = m_backend.globals();
    if (wl_surface* host = m_backend.hostSurface()) {
        m_subsurface = wl_subcompositor_get_subsurface(globals.subcompositor, m_surface, host);
        // The window paints on its own time; only its place waits for the host's commit.
        wl_subsurface_set_desync(m_subsurface);
        wl_subsurface_place_above(m_subsurface, host);
        m_configured = true;
    } else if (zwlr_layer_shell_v1* layerShell = m_backend.layerShell()) {
        m_layer = zwlr_layer_shell_v1_get_layer_surface(layerShell, m_surface, nullptr,
                                                        ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "ostrel-check");
        zwlr_layer_surface_v1_add_listener(m_layer, &kLayerListener, this);
        zwlr_layer_surface_v1_set_anchor(m_layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                      ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
        zwlr_layer_surface_v1_set_keyboard_interactivity(m_layer, 0);
        // Placed against the output's edges, whatever other surfaces keep free for themselves.
        zwlr_layer_surface_v1_set_exclusive_zone(m_layer, -1);
        m_configured = false;
    }
    m_appliedX = m_appliedY = 0;
    sendPlace();
}

void WaylandWindow::dropRole() {
    if (m_subsurface) wl_subsurface_destroy(m_subsurface);
    if (m_layer) zwlr_layer_surface_v1_destroy(m_layer);
    m_subsurface = nullptr;
    m_layer = nullptr;
    m_configured = false;
    m_mapped = false;
    m_presented = false;
}

void WaylandWindow::leaveHost() {
    if (m_dead || !m_subsurface) return;
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    dropRole();
    // The host's surface is still there: its commit takes the subsurface off the screen.
    m_backend.commitHost();
    // A surface keeps the role it had once: a layer surface needs a new one.
    wl_surface_destroy(m_surface);
    m_surface = wl_compositor_create_surface(m_backend.globals().compositor);
    if (m_bufferScale > 1) wl_surface_set_buffer_scale(m_surface, m_bufferScale);
}

void WaylandWindow::takeLayerSurface() {
    if (m_dead || m_subsurface || m_layer) return;
    makeRole();
    m_mapped = m_form.visible();
    m_repaint.invalidateAll();
}

void WaylandWindow::connectionLost() {
    m_dead = true;
}

void WaylandWindow::geometryChanged() {
    syncGeometry();
    // The border style may have changed with it: the frame is part of the picture.
    m_repaint.invalidateAll();
}

void WaylandWindow::controlChanged(Control& control) {
    m_repaint.controlChanged(m_form, control, m_backend.scale());
}

void WaylandWindow::syncGeometry() {
    FormGeometry geometry(m_form, m_backend.scale());
    bool sized = geometry.windowWidth() != m_width || geometry.windowHeight() != m_height;
    bool moved = m_form.pixelLeft() != m_x || m_form.pixelTop() != m_y;
    if (sized) {
        m_width = geometry.windowWidth();
        m_height = geometry.windowHeight();
        m_repaint.resize(m_width, m_height);
    }
    if (moved || sized) {
        m_x = m_form.pixelLeft();
        m_y = m_form.pixelTop();
        sendPlace();
    }
}

void WaylandWindow::sendPlace() {
    if (m_dead || (!m_subsurface && !m_layer)) return;
    int x = toSurfaceUnits(m_x, m_bufferScale);
    int y = toSurfaceUnits(m_y, m_bufferScale);
    if (m_subsurface) {
        wl_subsurface_set_position(m_subsurface, x, y);
        m_backend.commitHost();
    } else {
        zwlr_layer_surface_v1_set_size(
            m_layer, static_cast<uint32_t>(bufferSize(m_width, m_bufferScale) / m_bufferScale),
            static_cast<uint32_t>(bufferSize(m_height, m_bufferScale) / m_bufferScale));
        zwlr_layer_surface_v1_set_margin(m_layer, y, 0, 0, x);
        // Before the first configure the commit asks for one; later it applies the margins.
        wl_surface_commit(m_surface);
    }
    auto place = std::make_unique<PendingPlace>(
        PendingPlace{this, wl_display_sync(m_backend.globals().queuedDisplay), x, y});
    static const wl_callback_listener applied = {
        .done =
            [](void* data, wl_callback* callback, uint32_t) {
                auto* sent = static_cast<PendingPlace*>(data);
                wl_callback_destroy(callback);
                sent->callback = nullptr;
                sent->window->placeApplied(sent->x, sent->y);
            },
    };
    wl_callback_add_listener(place->callback, &applied, place.get());
    m_pendingPlaces.push_back(std::move(place));
}

void WaylandWindow::placeApplied(int x, int y) {
    m_appliedX = x;
    m_appliedY = y;
    std::erase_if(m_pendingPlaces, [](const auto& place) { return place->callback == nullptr; });
}

void WaylandWindow::syncVisibility() {
    bool visible = m_form.visible();
    if (visible == m_mapped) return;
    if (!visible) return unmap();
    m_mapped = true;
    m_repaint.invalidateAll();
}

void WaylandWindow::unmap() {
    m_mapped = false;
    m_presented = false;
    if (m_dead || !m_surface) return;
    wl_surface_attach(m_surface, nullptr, 0, 0);
    wl_surface_commit(m_surface);
    if (m_layer) {
        // An unmapped layer surface starts over: the next commit asks for a configure again.
        m_configured = false;
        zwlr_layer_surface_v1_set_size(
            m_layer, static_cast<uint32_t>(bufferSize(m_width, m_bufferScale) / m_bufferScale),
            static_cast<uint32_t>(bufferSize(m_height, m_bufferScale) / m_bufferScale));
        wl_surface_commit(m_surface);
    }
}

void WaylandWindow::layerConfigured(uint32_t serial) {
    zwlr_layer_surface_v1_ack_configure(m_layer, serial);
    m_configured = true;
    // The first buffer goes with the next paint.
    m_repaint.invalidateAll();
}

void WaylandWindow::layerClosed() {
    m_backend.report("the compositor closed the window's layer surface: the window is no longer shown");
    dropRole();
}

void WaylandWindow::paintPending() {
    if (m_dead || !m_mapped || !m_configured) return;
    draw();
    present();
}

void WaylandWindow::draw() {
    if (m_repaint.empty()) return;
    int width = bufferSize(m_width, m_bufferScale);
    int height = bufferSize(m_height, m_bufferScale);
    if (!m_canvas || cairo_image_surface_get_width(m_canvas.get()) != width ||
        cairo_image_surface_get_height(m_canvas.get()) != height) {
        m_canvas.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
        m_repaint.invalidateAll();
    }
    {
        CairoHandle cr(cairo_create(m_canvas.get()));
        for (const PixelRect& rect : m_repaint.take(m_form, m_backend.scale())) {
            m_backend.painter().paint(cr.get(), m_form, rect);
            m_paintedPixels += static_cast<long>(rect.width) * rect.height;
            addRect(m_unpresented, rect);
        }
    }
    cairo_surface_flush(m_canvas.get());
}

void WaylandWindow::present() {
    if (!m_canvas || (m_presented && cairo_region_is_empty(m_unpresented.get()))) return;
    int width = cairo_image_surface_get_width(m_canvas.get());
    int height = cairo_image_surface_get_height(m_canvas.get());
    std::erase_if(m_buffers, [&](const auto& buffer) {
        return !buffer->busy() && (buffer->width() != width || buffer->height() != height);
    });
    ShmBuffer* free = nullptr;
    for (auto& buffer : m_buffers)
        if (!buffer->busy() && buffer->width() == width) free = buffer.get();
    if (!free) {
        // Every buffer is still the compositor's: the picture waits for a release.
        if (m_buffers.size() >= kMostBuffers) return;
        try {
            m_buffers.push_back(std::make_unique<ShmBuffer>(m_backend.globals().shm, width, height));
        } catch (const std::exception& failure) {
            m_backend.report(failure.what());
            return;
        }
        free = m_buffers.back().get();
    }
    // The whole canvas: a buffer may be older than the last picture.
    cairo_surface_flush(free->surface());
    std::memcpy(cairo_image_surface_get_data(free->surface()), cairo_image_surface_get_data(m_canvas.get()),
                static_cast<std::size_t>(cairo_image_surface_get_stride(m_canvas.get())) *
                    static_cast<std::size_t>(height));
    cairo_surface_mark_dirty(free->surface());
    wl_surface_attach(m_surface, free->attachable(), 0, 0);
    RegionHandle shown(std::exchange(m_unpresented, RegionHandle(cairo_region_create())));
    if (!m_presented) {
        wl_surface_damage_buffer(m_surface, 0, 0, width, height);
    } else {
        for (const PixelRect& rect : rectsOf(shown))
            wl_surface_damage_buffer(m_surface, rect.x, rect.y, rect.width, rect.height);
    }
    wl_surface_commit(m_surface);
    m_presented = true;
}

void WaylandWindow::pointerPressed(double x, double y, int16_t button) {
    if (!m_pressed) {
        m_pressedAtX = m_appliedX;
        m_pressedAtY = m_appliedY;
    }
    m_pressed = true;
    auto [tx, ty] = insidePoint(x, y);
    guarded("a mouse handler", [&] { m_form.pointerDown(button, 0, tx, ty); });
}

void WaylandWindow::pointerMoved(double x, double y, int16_t buttons) {
    auto [tx, ty] = insidePoint(x, y);
    guarded("a mouse handler", [&] { m_form.pointerMove(buttons, 0, tx, ty); });
}

void WaylandWindow::pointerReleased(int16_t buttonsHeld) {
    m_pressed = buttonsHeld != 0;
    m_form.pointerUp(buttonsHeld);
}

std::pair<float, float> WaylandWindow::insidePoint(double x, double y) const {
    // From where the compositor places the surface now, not where the model already stands: the
    // pointer's place is relative to the former until the move's round trip came back. While a
    // button is held, wlroots compositors (sway) keep it relative to where the surface stood at
    // the press, however the surface moved since; Weston to where it stands.
    bool fromPress = m_pressed && m_backend.offersLayerShell();
    PixelScale scale = m_backend.scale();
    double hostX = ((fromPress ? m_pressedAtX : m_appliedX) + x) * m_bufferScale;
    double hostY = ((fromPress ? m_pressedAtY : m_appliedY) + y) * m_bufferScale;
    double tx = hostX * scale.twipsPerPixelX - m_form.left() - m_form.frameWidthX();
    double ty = hostY * scale.twipsPerPixelY - m_form.top() - m_form.frameWidthY();
    return {static_cast<float>(tx), static_cast<float>(ty)};
}

} // namespace platform
