/*
 * Shows the painted host screen in an X window and reports what the user or other clients do to
 * it. The constructor opens a connection, installs a process-wide error handler and maps the
 * window; the destructor undoes this in reverse. handleEvents() drains the queue without blocking,
 * and paint() draws into a memory buffer and copies that across. The flag `gone`, set by a
 * DestroyNotify event or by the error handler, stops further requests that name the window. Since
 * s_watched holds a single connection, one host window at a time is supported.
 */
#include "ostrel-check/DemoHostWindow.h"

#include "backends/cairo/CairoHandles.h"
#include "backends/x11/BufferCopy.h"
#include "backends/x11/WindowManagerHints.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <ostream>
#include <stdexcept>

namespace player {

namespace {
constexpr const char* kTitle = "Packaging line (ostrel-check demo)";
} // namespace

struct DemoHostWindow::Connection {
    Display* display{nullptr};
    Window window{0};
    Atom deleteWindow{0};
    int screen{0};
    platform::SurfaceHandle buffer; // drawn here, then copied to the window
    bool gone{false};               // destroyed by another client: no request may name it any more
    XErrorHandler previousHandler{nullptr};
};

namespace {

// Xlib has one error handler for the whole process; it finds the open host window here.
DemoHostWindow::Connection* s_watched = nullptr;

// A window that another client destroyed fails the requests still on their way; they end the demo
// instead of filling standard error. Every other error goes where it went before.
int noteError(Display* display, XErrorEvent* error) {
    DemoHostWindow::Connection* host = s_watched;
    if (host && display == host->display) {
        // Until the window is known to be gone, only errors that name it count as its loss. After
        // that every error on this connection is swallowed, because requests sent earlier may
        // still fail.
        bool aboutTheWindow = error->resourceid == host->window &&
                              (error->error_code == BadWindow || error->error_code == BadDrawable);
        if (aboutTheWindow || host->gone) {
            host->gone = true;
            return 0;
        }
    }
    return host && host->previousHandler ? host->previousHandler(display, error) : 0;
}

} // namespace

DemoHostWindow::DemoHostWindow(const HostScreenState& screen, std::ostream& err)
    : m_x(std::make_unique<Connection>()) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) throw std::runtime_error("cannot open the X display for the host screen");
    m_x->display = display;
    int s = DefaultScreen(display);
    m_x->screen = s;
    if (DisplayWidth(display, s) < screen.width || DisplayHeight(display, s) < screen.height)
        err << "demo: the screen is " << DisplayWidth(display, s) << "x" << DisplayHeight(display, s)
            << " pixels, smaller than the " << screen.width << "x" << screen.height
            << " panel: the host screen runs past its right and bottom edges. Give a smaller --resolution "
            << "or use a larger screen.\n";
    // The handler is in place before the window exists, so the first request that names it is
    // already covered. The previous handler is kept for the errors passed on and for the
    // destructor.
    m_x->previousHandler = XSetErrorHandler(noteError);
    s_watched = m_x.get();

    Window window = XCreateSimpleWindow(
        display, RootWindow(display, s), 0, 0, static_cast<unsigned>(screen.width),
        static_cast<unsigned>(screen.height), 0, BlackPixel(display, s), BlackPixel(display, s));
    m_x->window = window;
    platform::X11Atoms atoms(display);
    // Xlib takes format 32 property data as an array of long, also where long has 64 bits, hence
    // the element type.
    long motifHints[5] = {2, 0, 0, 0, 0}; // flags: decorations; decorations: none
    XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motifHints), 5);
    platform::describeWindow(display, window, atoms, kTitle, true);
    platform::holdSizeAndPlace(display, window, 0, 0, screen.width, screen.height, true);
    m_x->deleteWindow = atoms.wmDeleteWindow;
    // Selected before mapping, otherwise the first MapNotify and Expose could be missed.
    // StructureNotifyMask also brings the DestroyNotify that handleEvents() relies on.
    XSelectInput(display, window, ExposureMask | StructureNotifyMask | KeyPressMask);
    XMapRaised(display, window);
    m_x->buffer.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height));
    XSync(display, False);
}

DemoHostWindow::~DemoHostWindow() {
    if (!m_x->gone) XDestroyWindow(m_x->display, m_x->window);
    // Waits for the server to process everything sent, so that late errors still reach noteError;
    // only then is the handler taken out and the connection closed.
    XSync(m_x->display, False);
    s_watched = nullptr;
    XSetErrorHandler(m_x->previousHandler);
    XCloseDisplay(m_x->display);
}

DemoHostWindow::Events DemoHostWindow::handleEvents() {
    Events events;
    Display* display = m_x->display;
    // `gone` is tested on each round because noteError can set it while Xlib reads from the
    // connection.
    while (!m_x->gone && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case Expose:
            events.exposed = true;
            break;
        case MapNotify:
            // X refuses the focus to a window that is not viewable, so it is requested here and
            // not right after the map request.
            XSetInputFocus(display, m_x->window, RevertToParent, CurrentTime);
            break;
        case DestroyNotify:
            if (event.xdestroywindow.window == m_x->window) m_x->gone = true;
            break;
        case KeyPress: {
            char typed[4] = {};
            KeySym key = NoSymbol;
            XLookupString(&event.xkey, typed, sizeof typed, &key, nullptr);
            // Both key symbols count, so Shift or Caps Lock makes no difference; the typed text
            // itself is not used.
            if (key == XK_l || key == XK_L) ++events.languageKeys;
            break;
        }
        case ClientMessage:
            // The window manager only asks for the close. The window stays until the destructor,
            // and the caller decides what `open` being false leads to.
            if (static_cast<Atom>(event.xclient.data.l[0]) == m_x->deleteWindow) events.open = false;
            break;
        default:
            break;
        }
    }
    // Events starts with `open` true on each call, so a lost window is reported again every time,
    // also when an error and not an event revealed it.
    if (m_x->gone) events.open = false;
    return events;
}

unsigned long DemoHostWindow::window() const {
    return m_x->gone ? None : m_x->window;
}

// The buffer keeps the size given to the constructor, so `screen` must still have that width and
// height.
void DemoHostWindow::paint(const HostScreenState& screen) {
    if (m_x->gone) return;
    platform::CairoHandle context(cairo_create(m_x->buffer.get()));
    paintHostScreen(context.get(), screen);
    context.reset();
    cairo_surface_flush(m_x->buffer.get());
    // Not through a cairo surface on the window, whose caches outlive the connection.
    platform::copyBufferToWindow(m_x->display, m_x->screen, m_x->window, DefaultGC(m_x->display, m_x->screen),
                                 m_x->buffer.get(), {0, 0, screen.width, screen.height});
    // Sends the copy now; otherwise it could sit in Xlib's output buffer until the next call that
    // flushes it.
    XFlush(m_x->display);
}

} // namespace player
