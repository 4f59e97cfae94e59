#pragma once
// The backend's modal message box: the prompt and one OK button on a surface of its own, centred
// on the screen above the host's surface (a subsurface, or an overlay layer surface without one).
// Pressing and releasing the pointer (or a finger) on OK confirms it, and so do Return, Space and
// Escape; so does the time the backend's messageBoxConfirmsAfter sets, for runs without an operator.

#include "backends/cairo/CairoHandles.h"
#include "platform/toolkit/FormGeometry.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

struct wl_subsurface;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace platform {

class ShmBuffer;
class WaylandBackend;

class WaylandMessageBox {
  public:
    WaylandMessageBox(WaylandBackend& backend, std::string prompt);
    const std::string& prompt() const { return m_prompt; }
    ~WaylandMessageBox();
    WaylandMessageBox(const WaylandMessageBox&) = delete;
    WaylandMessageBox& operator=(const WaylandMessageBox&) = delete;

    bool confirmed() const;
    std::optional<std::chrono::steady_clock::time_point> confirmBy() const { return m_confirmBy; }
    // The OK button in the host's pixels.
    PixelRect buttonOnHost() const;

    void paintPending();
    void pointerButton(wl_surface* surface, double x, double y, int16_t button, bool pressed);
    void keyPressed(uint32_t key);
    void layerConfigured(uint32_t serial);

  private:
    bool onButton(wl_surface* surface, double x, double y) const;
    void paint();

    WaylandBackend& m_backend;
    std::string m_prompt;
    wl_surface* m_surface{nullptr};
    wl_subsurface* m_subsurface{nullptr};
    zwlr_layer_surface_v1* m_layer{nullptr};
    std::unique_ptr<ShmBuffer> m_buffer;
    int m_x{0};
    int m_y{0};
    // In logical pixels; the buffer has the output's scale.
    int m_width{0};
    int m_height{0};
    int m_bufferScale{1};
    PixelRect m_button;
    bool m_configured{false};
    bool m_painted{false};
    bool m_pressed{false};
    bool m_confirmed{false};
    std::optional<std::chrono::steady_clock::time_point> m_confirmBy;
};

} // namespace platform
