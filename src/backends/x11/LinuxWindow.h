#pragma once
// The X11 window of one loaded form. It has no title bar and draws its fixed dialog frame itself,
// stays in the topmost band, never takes the focus and keeps the size the model gives it. It is
// moved only by the program: the model's position is the truth, and the window manager's view of
// it is never fed back.

#include "backends/cairo/CairoHandles.h"
#include "backends/cairo/RepaintRegion.h"
#include "backends/common/BackendWindow.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/FormGeometry.h"

#include <memory>
#include <utility>
#include <vector>

union _XEvent;
struct _XGC;

namespace platform {

class BufferCopy;
class LinuxBackend;

class LinuxWindow : public BackendWindow {
  public:
    LinuxWindow(LinuxBackend& backend, Form& form);
    ~LinuxWindow() override;
    LinuxWindow(const LinuxWindow&) = delete;
    LinuxWindow& operator=(const LinuxWindow&) = delete;

    // WindowPeer
    intptr_t handle() const override { return static_cast<intptr_t>(m_window); }
    void geometryChanged() override;
    void controlChanged(Control& control) override;
    // True only if the window system gave this window the focus after all.
    bool isActivated() const override;

    unsigned long window() const { return m_window; }
    // The host named its window (or another): the window manager hears whose window this is.
    void hostWindowChanged();
    bool mapped() const { return m_mapped; }
    // An Expose came since the window was last mapped: by the end of the loop's round that brought
    // it, the back buffer is on the screen.
    bool exposed() const { return m_viewable; }

    // From the backend's event loop.
    void handleEvent(_XEvent& event);
    // Draws what changed into the back buffer and presents it once the window is viewable.
    void paintPending();

    // Pixels drawn into the back buffer so far, counted per repainted rectangle.
    long paintedPixels() const { return m_paintedPixels; }
    // Whether the last present went through MIT-SHM rather than through the socket.
    bool presentedThroughSharedMemory() const;

  private:
    // BackendWindow
    void syncGeometry() override;
    void syncVisibility() override;
    void topmostChanged() override;

    void writeSizeHints();
    void writeStateProperty();
    // Sends the model's place and size to the server.
    void askForSize();
    void resizeBuffer();
    std::vector<PixelRect> drawDirty();
    void present();
    void serverResized(int width, int height);
    // The pointer's place in the form's inside area, in twips.
    std::pair<float, float> insidePoint(int rootX, int rootY);

    LinuxBackend& m_backend;
    unsigned long m_window{0};
    // The geometry last asked of the X server, in pixels.
    int m_x{0};
    int m_y{0};
    int m_width{0};
    int m_height{0};
    // Sizes asked of the server whose ConfigureNotify has not come back yet: those are no resize
    // by the window system.
    std::vector<std::pair<int, int>> m_pendingSizes;
    bool m_mapped{false};
    std::unique_ptr<BufferCopy> m_copy; // with the back buffer, what the model looks like
    _XGC* m_gc{nullptr};                // for copying the back buffer to the window
    RepaintRegion m_repaint;            // what the back buffer must draw anew
    bool m_viewable{false};             // an Expose came since the window was last unmapped
    RegionHandle m_unpresented;         // what the screen must be shown of the back buffer
    long m_paintedPixels{0};
};

} // namespace platform
