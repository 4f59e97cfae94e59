#pragma once
// What this backend provides:
// - one Wayland surface per loaded form (WaylandWindow): a subsurface of the host's top-level
//   surface at the form's place, stacked above it, or, where the host gives no surface and the
//   compositor offers zwlr_layer_shell_v1, an overlay layer surface anchored top left with the
//   place as its margins; never with the keyboard focus (no keyboard is ever asked for);
// - drawing with the Linux backend's cairo and pango painter into wl_shm buffers, so the window
//   shows the same pixels as a snapshot; a changed control repaints only its old and new box;
// - pointer presses, moves and releases over the window as Form::pointerDown/Move/Up, X and Y in
//   twips from the host's coordinates (the window's place plus the pointer's place on it), so
//   dragging works as on the other backends;
// - all of its objects on a wl_event_queue of its own, which only the backend dispatches: the
//   host's queue is never dispatched by it, so no listener of the host's runs inside its calls;
// - the event loop a host's own loop runs (loopSource(): the display's descriptor and a wake
//   descriptor, the next timer deadline, a dispatch with no round trip), and one for hosts that
//   have none (run, runFor; EventLoopBackend.h);
// - the layer shell bound only when a surface needs it (no host surface), and released as its
//   version allows;
// - a modal message box of its own (WaylandMessageBox) that waits in the host's nested loop where
//   the host gives one (setNestedLoop), else in the backend's, timers and painting going on;
// - the screen's twips per pixel from the output's scale factor and size (WaylandOutput.h);
// - GIF pictures through the GIF loader, decoded once while the file stays the same.
// Failures that reach no caller (the compositor gone, the host's surface gone, a layer surface
// the compositor closed) go to onFailure, which a host points at its kit's error-message service.

#include "backends/cairo/FormPainter.h"
#include "backends/common/EventLoopBackend.h"
#include "backends/wayland/WaylandOutput.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/FormGeometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct wl_display;
struct wl_surface;
struct zwlr_layer_shell_v1;

namespace platform {

class WaylandMessageBox;
class WaylandWindow;
struct WaylandGlobals;

class WaylandBackend : public EventLoopBackend {
  public:
    // The host's connection and its top-level surface, both owned by the host and used on its UI
    // thread only. hostSurface null: the window is an overlay layer surface. Fails with a message
    // that says what is missing when the compositor lacks what the window needs.
    WaylandBackend(wl_display* display, wl_surface* hostSurface);
    ~WaylandBackend() override;
    WaylandBackend(const WaylandBackend&) = delete;
    WaylandBackend& operator=(const WaylandBackend&) = delete;

    // Backend
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    float screenTwipsPerPixelX() override { return m_scale.twipsPerPixelX; }
    float screenTwipsPerPixelY() override { return m_scale.twipsPerPixelY; }
    float nativeTwipsPerPixelX() const override { return m_scale.twipsPerPixelX; }
    float nativeTwipsPerPixelY() const override { return m_scale.twipsPerPixelY; }
    PictureRef loadPicture(const std::string& fileName) override;
    void beginPictureRound() override { m_pictures.beginRound(); }
    void endPictureRound() override { m_pictures.endRound(); }
    uint64_t pictureRound() const override { return m_pictures.round(); }

    // What is there now for the backend, after a round trip to the compositor on its own queue. For
    // hosts that call it on a timer of their own; loopSource() costs less.
    void processPending();

    // False once the compositor ended the connection: windows stay in the model only.
    bool connected() const { return m_connected; }
    // The host is about to destroy its surface: the windows leave it first, and are shown again
    // only on a layer surface, where the compositor offers one.
    void hostSurfaceGone();
    // Failures that no caller hears of; by default a line on standard error.
    std::function<void(const std::string& what)> onFailure;
    // The host commits its own surface: a move of a subsurface takes effect with the parent's
    // commit. Unset, the backend commits the host's surface itself, with nothing else pending.
    std::function<void()> commitHostSurface;

    const OutputMetrics& output() const { return m_output; }
    PixelScale scale() const { return m_scale; }
    FormPainter& painter() { return *m_painter; }
    // The open message box's OK button in host pixels, for tests that press it.
    std::optional<PixelRect> openMessageBoxButton() const;

    // Used by the windows.
    WaylandGlobals& globals() { return *m_globals; }
    wl_surface* hostSurface() const { return m_hostSurface; }
    // The layer shell, bound on first use; null where the compositor offers none.
    zwlr_layer_shell_v1* layerShell();
    // Whether the compositor offers it (wlroots compositors do), bound or not.
    bool offersLayerShell() const;
    void commitHost();
    void report(const std::string& what);
    void attach(WaylandWindow& window) { m_windows.push_back(&window); }
    void detach(WaylandWindow& window);

    // From the seat's pointer (surface-local coordinates in the surface's own units).
    void pointerEntered(wl_surface* surface, double x, double y);
    void pointerLeft(wl_surface* surface);
    void pointerMoved(double x, double y);
    void pointerButton(uint32_t button, bool pressed);
    void pointerFrame();
    void outputChanged(const OutputMetrics& output);

  private:
    // EventLoopBackend
    int connectionDescriptor() const override;
    void dispatchEvents() override;
    void paintAndFlush() override;
    bool eventsWaiting() const override;
    void sleep(int timeoutMilliseconds) override;
    void openBox(const std::string& prompt) override;
    bool boxDone() const override;
    std::optional<Clock::time_point> boxDeadline() const override;
    void closeBox() override;

    void checkConnection();
    WaylandWindow* windowOf(wl_surface* surface) const;

    std::unique_ptr<WaylandGlobals> m_globals;
    wl_surface* m_hostSurface{nullptr};
    bool m_connected{true};
    OutputMetrics m_output;
    PixelScale m_scale;
    std::unique_ptr<FormPainter> m_painter;
    CachedPictureLoader m_pictures;
    std::vector<WaylandWindow*> m_windows;
    std::unique_ptr<WaylandMessageBox> m_messageBox; // the one shown

    // The pointer as the seat last told it.
    wl_surface* m_pointerSurface{nullptr};
    double m_pointerX{0};
    double m_pointerY{0};
    bool m_moveWaiting{false}; // a motion to deliver at the pointer frame
    int16_t m_buttons{0};      // the toolkit's mask of the buttons held
};

} // namespace platform
