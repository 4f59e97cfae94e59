#pragma once
// The Wayland surface of one loaded form: a subsurface of the host's surface at the form's place,
// stacked above it, or an overlay layer surface anchored top left with the place as its margins.
// It draws its fixed dialog frame itself, never has the keyboard focus and keeps the size the
// model gives it. The model's position is the truth; the compositor only ever hears it.

#include "backends/cairo/CairoHandles.h"
#include "backends/cairo/RepaintRegion.h"
#include "backends/common/BackendWindow.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/FormGeometry.h"

#include <memory>
#include <vector>

struct wl_callback;
struct wl_subsurface;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace platform {

class ShmBuffer;
class WaylandBackend;

class WaylandWindow : public BackendWindow {
  public:
    WaylandWindow(WaylandBackend& backend, Form& form);
    ~WaylandWindow() override;
    WaylandWindow(const WaylandWindow&) = delete;
    WaylandWindow& operator=(const WaylandWindow&) = delete;

    // WindowPeer
    intptr_t handle() const override { return reinterpret_cast<intptr_t>(m_surface); }
    void geometryChanged() override;
    void controlChanged(Control& control) override;
    // The window never asks for a keyboard: it is never activated.
    bool isActivated() const override { return false; }

    wl_surface* surface() const { return m_surface; }
    // A buffer was committed since the window was last shown.
    bool presented() const { return m_presented; }
    // Pixels drawn so far, counted per repainted rectangle.
    long paintedPixels() const { return m_paintedPixels; }

    // From the backend's loop.
    void paintPending();
    void pointerPressed(double x, double y, int16_t button);
    void pointerMoved(double x, double y, int16_t buttons);
    void pointerReleased(int16_t buttonsHeld);
    // The host's surface is about to go: first the window leaves it, then it takes a layer
    // surface where the compositor offers one.
    void leaveHost();
    void takeLayerSurface();
    void connectionLost();
    // From the layer surface's listener.
    void layerConfigured(uint32_t serial);
    void layerClosed();
    // From the round trip that follows a move: the compositor now places the window there.
    void placeApplied(int x, int y);

  private:
    struct PendingPlace;

    // BackendWindow; a subsurface is above its host whatever the band.
    void syncGeometry() override;
    void syncVisibility() override;

    void makeRole();
    void dropRole();
    // Tells the compositor the model's place; it applies it with the next commit of the parent.
    void sendPlace();
    void unmap();
    void draw();
    void present();
    // The pointer's place on the surface, in the form's inside twips.
    std::pair<float, float> insidePoint(double x, double y) const;

    WaylandBackend& m_backend;
    wl_surface* m_surface{nullptr};
    wl_subsurface* m_subsurface{nullptr};
    zwlr_layer_surface_v1* m_layer{nullptr};
    int m_bufferScale{1};
    // The model's geometry as last sent, in logical pixels (the host's, the surface's units).
    int m_x{0};
    int m_y{0};
    int m_width{0};
    int m_height{0};
    // Where the compositor places the surface now, in surface units of the host (or the output).
    int m_appliedX{0};
    int m_appliedY{0};
    std::vector<std::unique_ptr<PendingPlace>> m_pendingPlaces;
    // A button is held since a press on the window, which then stood there.
    bool m_pressed{false};
    int m_pressedAtX{0};
    int m_pressedAtY{0};
    bool m_mapped{false};     // the model wants it shown and a buffer went with a commit
    bool m_configured{false}; // a layer surface may take a buffer
    bool m_presented{false};
    bool m_dead{false};     // the connection is gone: nothing goes to the compositor any more
    SurfaceHandle m_canvas; // what the model looks like, in pixels
    std::vector<std::unique_ptr<ShmBuffer>> m_buffers;
    RepaintRegion m_repaint;    // what the canvas must draw anew
    RegionHandle m_unpresented; // what the compositor has not seen of the canvas
    long m_paintedPixels{0};
};

} // namespace platform
