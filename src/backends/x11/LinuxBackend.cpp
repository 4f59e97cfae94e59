/*
 * Connects the toolkit to one X server: it opens the connection, works out the screen's scale,
 * hands each incoming event to the window it names and has windows paint before requests are
 * flushed. Windows enter themselves in m_windows through attach and leave through detach; that
 * list drives event routing, painting and the choice of a message box's owner. The event loop in
 * the base class calls the private overrides for reading, painting and the modal box. Windows use
 * the connection, painter and spare buffer held here, so they have to be destroyed before the
 * backend.
 */
#include "backends/x11/LinuxBackend.h"

#include "backends/x11/BufferCopy.h"
#include "backends/x11/LinuxWindow.h"
#include "backends/x11/MessageBoxWindow.h"
#include "backends/x11/X11Atoms.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kFallbackDotsPerInch = 96.0;

// Xlib's default handler ends the process; a window that went away under a request must not.
int reportXError(Display* display, XErrorEvent* error) {
    // Focus handed back to a window that is gone or not viewable is expected now and then.
    if (error->request_code == X_SetInputFocus) return 0;
    // Only the error's text is looked up and printed; Xlib ignores the returned value and carries
    // on after the handler.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "ostrel linux backend: X error '%s' (request %d, resource 0x%lx)\n", text,
                 error->request_code, error->resourceid);
    return 0;
}

// Windows counts in whole dots per inch; so does this backend.
double roundedDotsPerInch(double dpi) {
    // Written as a negated range so that NaN, which fails each comparison, also gets the fallback.
    // 143.9 becomes 144, while 0 or 5000 becomes 96.
    if (!(dpi >= 24.0 && dpi <= 960.0)) return kFallbackDotsPerInch;
    return std::nearbyint(dpi);
}

// Xft.dpi where the resource database sets it: it is what the desktop scales text with.
std::optional<double> resourceDotsPerInch(Display* display) {
    // The string belongs to the display and must not be freed.
    const char* resources = XResourceManagerString(display);
    if (!resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return std::nullopt;
    std::optional<double> dpi;
    char* type = nullptr;
    XrmValue value{};
    // value.addr points into the database, so the number has to be parsed before the database is
    // destroyed.
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        double parsed = std::strtod(value.addr, &end);
        // strtod leaves end at the start when it finds no number; the result then stays empty and
        // the screen's measurements are used.
        if (end != value.addr) dpi = parsed;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

// With 25.4 millimetres to the inch, 1920 pixels over 508 mm give 96. A server that reports no
// physical size gets the fallback, which also avoids a division by zero.
double screenDotsPerInch(int pixels, int millimetres) {
    if (millimetres <= 0 || pixels <= 0) return kFallbackDotsPerInch;
    return pixels * 25.4 / millimetres;
}

} // namespace

// What belongs to the open connection, kept out of the header so that hosts need not include Xlib.
// The display is a plain pointer that the backend's destructor closes.
struct LinuxBackend::Connection {
    Display* display{nullptr};
    int screen{0};
    std::unique_ptr<X11Atoms> atoms;
    XErrorHandler previousErrorHandler{nullptr};
};

// The server is checked before m_connection takes the display. A constructor that throws does not
// run ~LinuxBackend, so the visual check closes the display itself.
LinuxBackend::LinuxBackend(const std::string& displayName) : m_connection(std::make_unique<Connection>()) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        std::string name = !displayName.empty() ? displayName : fromEnvironment ? fromEnvironment : "";
        throw std::runtime_error(
            name.empty()
                ? "no X display: DISPLAY is not set; run under an X server, or use scripts/with-x11.sh "
                  "to run on a private one, or choose the headless backend"
                : "cannot open the X display '" + name +
                      "': check that the X server runs and allows this user, or use scripts/with-x11.sh");
    }
    if (!canShowBuffers(display, DefaultScreen(display))) {
        XCloseDisplay(display);
        throw std::runtime_error(
            "the X screen has no true-colour visual for the window's pictures; run the X server "
            "at 24-bit depth (Xvfb: -screen 0 1280x1024x24)");
    }
    m_connection->display = display;
    m_connection->screen = DefaultScreen(display);
    m_connection->atoms = std::make_unique<X11Atoms>(display);
    // The handler is one for the whole process, not per display, so the former one is kept for the
    // destructor to put back.
    m_connection->previousErrorHandler = XSetErrorHandler(reportXError);

    int screen = m_connection->screen;
    std::optional<double> resource = resourceDotsPerInch(display);
    // A resource value counts for both axes and takes the place of the measured size. If it is out
    // of range the result is 96, not the screen's own figure.
    double dpiX = roundedDotsPerInch(
        resource.value_or(screenDotsPerInch(DisplayWidth(display, screen), DisplayWidthMM(display, screen))));
    double dpiY = roundedDotsPerInch(resource.value_or(
        screenDotsPerInch(DisplayHeight(display, screen), DisplayHeightMM(display, screen))));
    // An inch has 1440 twips: 96 dots per inch give 15 twips per pixel, 144 give 10. The painter
    // is built from this scale, so it comes after.
    m_scale = {static_cast<float>(1440.0 / dpiX), static_cast<float>(1440.0 / dpiY)};
    m_painter = std::make_unique<FormPainter>(m_scale);
}

// The box and the spare buffer go while the display is open and reportXError is still installed;
// closing the display comes last.
LinuxBackend::~LinuxBackend() {
    Display* display = m_connection->display;
    m_messageBox.reset();
    m_spareBuffer.reset(); // its shared memory is detached through the connection
    XSetErrorHandler(m_connection->previousErrorHandler);
    m_connection->atoms.reset();
    XCloseDisplay(display);
}

_XDisplay* LinuxBackend::display() const {
    return m_connection->display;
}
int LinuxBackend::screen() const {
    return m_connection->screen;
}
const X11Atoms& LinuxBackend::atoms() const {
    return *m_connection->atoms;
}

// The caller owns the window; the LinuxWindow constructor attaches it here and its destructor
// detaches it.
std::unique_ptr<WindowPeer> LinuxBackend::createWindow(Form& form) {
    return std::make_unique<LinuxWindow>(*this, form);
}

PictureRef LinuxBackend::loadPicture(const std::string& fileName) {
    return m_pictures.load(fileName);
}

// The new box is complete before the assignment destroys one that was still held.
void LinuxBackend::openBox(const std::string& prompt) {
    m_messageBox = std::make_unique<MessageBoxWindow>(*this, prompt, m_applicationTitle, messageBoxOwner());
}

// No box counts as done, so a wait on this cannot hang once the box is gone.
bool LinuxBackend::boxDone() const {
    return !m_messageBox || m_messageBox->confirmed();
}

std::optional<LinuxBackend::Clock::time_point> LinuxBackend::boxDeadline() const {
    return m_messageBox ? m_messageBox->confirmBy() : std::nullopt;
}

// Requests made while the box is destroyed go out at once, without waiting for the next painting.
void LinuxBackend::closeBox() {
    m_messageBox.reset();
    flushNewRequests();
}

std::optional<LinuxBackend::MessageBoxView> LinuxBackend::openMessageBox() const {
    if (!m_messageBox) return std::nullopt;
    return MessageBoxView{m_messageBox->window(), m_messageBox->okButton(), m_messageBox->prompt()};
}

void LinuxBackend::processPending() {
    // The round trip brings in every event that the requests so far have caused at the server.
    XSync(display(), False);
    dispatch();
}

int LinuxBackend::connectionDescriptor() const {
    return ConnectionNumber(display());
}

// Looks only at Xlib's own queue. Events read in while waiting for a reply no longer make the
// descriptor readable, so a loop that polls it alone would sleep past them.
bool LinuxBackend::eventsWaiting() const {
    return XEventsQueued(display(), QueuedAlready) > 0;
}

void LinuxBackend::dispatchEvents() {
    // Reads what the connection holds without waiting and without a flush; Xlib may also have
    // queued events during a reply that some request waited for.
    while (XEventsQueued(display(), QueuedAfterReading) > 0) {
        XEvent event;
        // Does not block, because the condition has just found an event in the queue.
        XNextEvent(display(), &event);
        handleEvent(event);
    }
}

// Events for a window that is neither the box nor in the list are dropped, such as late ones for a
// window already detached.
void LinuxBackend::handleEvent(XEvent& event) {
    Window target = event.xany.window;
    if (m_messageBox && m_messageBox->window() == target) return m_messageBox->handleEvent(event);
    for (LinuxWindow* window : m_windows) {
        // Returning straight away matters: the handler may run program code that creates or
        // destroys windows, which would invalidate this loop's iterators.
        if (window->window() == target) return window->handleEvent(event);
    }
}

void LinuxBackend::paintAndFlush() {
    for (LinuxWindow* window : m_windows)
        window->paintPending();
    flushNewRequests();
}

void LinuxBackend::flushNewRequests() {
    // NextRequest is the serial number the next request will get, so an equal number means nothing
    // was issued since. After a flush at 120, three requests make it 123: they are flushed and 123
    // is stored. Flushes made elsewhere are not recorded and cost at most one extra flush here.
    if (NextRequest(display()) == m_flushedRequest) return;
    XFlush(display());
    m_flushedRequest = NextRequest(display());
}

unsigned long LinuxBackend::messageBoxOwner() const {
    // The most recent window that shows, else the host's; a message box without either stands alone.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if ((*it)->mapped()) return (*it)->window();
    }
    return m_hostWindow;
}

// Each window rewrites its tie to the host, and the flush sends this even if the host calls from
// outside the event loop.
void LinuxBackend::setHostWindow(unsigned long window) {
    if (window == m_hostWindow) return;
    m_hostWindow = window;
    for (LinuxWindow* shown : m_windows)
        shown->hostWindowChanged();
    flushNewRequests();
}

// The list does not own its windows. Its order is the order of attachment, which messageBoxOwner
// reads from the back.
void LinuxBackend::attach(LinuxWindow& window) {
    m_windows.push_back(&window);
}

// A window calls this first in its destructor, so no event or painting reaches it while it is
// taken apart.
void LinuxBackend::detach(LinuxWindow& window) {
    std::erase(m_windows, &window);
}

} // namespace platform
