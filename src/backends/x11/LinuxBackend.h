#pragma once
/// @file
/// What this backend provides:
/// - one X11 window per loaded form (LinuxWindow): no title bar, the fixed 3-pixel dialog frame
///   drawn by the window itself, kept in the topmost band, never taking the focus, fixed in size and
///   moved only by the program; the model's changes go to the window, sizes the window system
///   imposes go back to the model (whose Resize answers them);
/// - the host's window, where the host names it: the forms' windows belong to it (a utility window
///   transient for it), so that the window manager keeps them above it, full-screen or not, and a
///   form's window covered by another comes back on top;
/// - drawing with cairo and pango through FormPainter, double-buffered; a changed control repaints
///   only its old and new box, an exposure shows the back buffer again; label texts are laid out
///   and drawn once per text, font and box, and the last window's back buffer (shared memory where
///   the server allows) serves the next window of its size;
/// - mouse presses and moves for the topmost control under the pointer (while a button is held,
///   for the part pressed), X and Y in its twips, taken from the pointer's root position and the
///   window position the model holds;
/// - the event loop a host's own loop runs (loopSource(): the X connection and a wake descriptor,
///   the next timer deadline, a dispatch with no round trip), and one for hosts that have none
///   (run, runFor; EventLoopBackend.h), with timers on a monotonic clock;
/// - a modal message box window of its own (MessageBoxWindow) that waits in the host's nested loop
///   where the host gives one (setNestedLoop), else in the backend's, timers and painting going on;
/// - the screen's twips per pixel from the server's resolution (Xft.dpi where set);
/// PNG snapshots that need no X server are in FormSnapshot.h.

#include "backends/cairo/FormPainter.h"
#include "backends/common/EventLoopBackend.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/FormGeometry.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

/// Xlib's own types, kept out of this header so that its macros stay out of the host's code.
struct _XDisplay;
union _XEvent;

namespace platform {

class BackBuffer;
class LinuxWindow;
class MessageBoxWindow;
struct X11Atoms;

/// The window on an X server, drawn with cairo and pango. A host's own loop runs it through
/// `loopSource()`; hosts without a loop call `run` or `runFor`. A host owns it, one per X
/// connection (its own, to the display named), and destroys it after its `ostrel::LoadedLibrary`.
class LinuxBackend : public EventLoopBackend {
  public:
    /// Connects to the X server named (or to DISPLAY's when empty); fails with a message that says
    /// what to do when there is none.
    explicit LinuxBackend(const std::string& displayName = {});
    ~LinuxBackend() override;
    LinuxBackend(const LinuxBackend&) = delete;
    LinuxBackend& operator=(const LinuxBackend&) = delete;

    /// @name The Backend interface
    /// What the toolkit asks of a backend (platform/toolkit/Backend.h): X11 windows, the screen's
    /// twips per pixel from the server's resolution and a modal message box.
    /// @{

    /// A window for the form, shown when the form is.
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    /// The screen's twips per pixel across and down, from the server's resolution: the form scales
    /// by them and lays out with them.
    float screenTwipsPerPixelX() override { return m_scale.twipsPerPixelX; }
    float screenTwipsPerPixelY() override { return m_scale.twipsPerPixelY; }
    float nativeTwipsPerPixelX() const override { return m_scale.twipsPerPixelX; }
    float nativeTwipsPerPixelY() const override { return m_scale.twipsPerPixelY; }
    /// @}

    /// After a round trip to the server: the events its requests so far have caused, due timers and
    /// painting. For hosts that call it on a timer of their own; `loopSource()` costs less.
    void processPending();

    /// The host's top-level window (an X window id, None: not named): the component's windows
    /// belong to it, so that the window manager keeps them above it, also when it fills the screen.
    void setHostWindow(unsigned long window);
    unsigned long hostWindow() const { return m_hostWindow; }

    /// Whether a window may show its pixels through shared memory (MIT-SHM) where the server offers it.
    bool sharedMemoryImages{true};

    /// The message box's title: the application's name.
    const std::string& applicationTitle() const { return m_applicationTitle; }
    /// Another title for the message boxes from now on.
    void setApplicationTitle(std::string title) { m_applicationTitle = std::move(title); }

    /// The innermost open message box, for hosts and tests that need to find it on the screen.
    struct MessageBoxView {
        /// Its X window.
        unsigned long window{0};
        /// Its OK button, in the box's own pixels.
        PixelRect okButton;
        /// The text it shows.
        std::string prompt;
    };
    /// The innermost open message box; empty while none is open.
    std::optional<MessageBoxView> openMessageBox() const;

    /// The X connection, for a host's own loop: `ConnectionNumber(display())` is its descriptor.
    _XDisplay* display() const;
    /// @cond internal
    int screen() const;
    const X11Atoms& atoms() const;
    PixelScale scale() const { return m_scale; }
    FormPainter& painter() { return *m_painter; }

    // Used by the windows.
    void attach(LinuxWindow& window);
    void detach(LinuxWindow& window);
    /// The back buffer the last window left, for the next window of its size.
    std::unique_ptr<BackBuffer>& spareBuffer() { return m_spareBuffer; }
    /// @endcond

  private:
    // EventLoopBackend
    int connectionDescriptor() const override;
    void dispatchEvents() override;
    void paintAndFlush() override;
    bool eventsWaiting() const override;
    void openBox(const std::string& prompt) override;
    bool boxDone() const override;
    std::optional<Clock::time_point> boxDeadline() const override;
    void closeBox() override;

    void handleEvent(_XEvent& event);
    /// Sends the requests made since the last flush, if any: Xlib's flush also reads the connection,
    /// which an idle round of the loop has no reason to do.
    void flushNewRequests();
    unsigned long messageBoxOwner() const;

    struct Connection;
    std::unique_ptr<Connection> m_connection;
    PixelScale m_scale;
    std::unique_ptr<FormPainter> m_painter;
    std::vector<LinuxWindow*> m_windows;
    std::unique_ptr<BackBuffer> m_spareBuffer;
    std::unique_ptr<MessageBoxWindow> m_messageBox; // the one shown
    std::string m_applicationTitle{"ostrel-check"};
    unsigned long m_flushedRequest{0}; // NextRequest at the last flush
    unsigned long m_hostWindow{0};
};

} // namespace platform
