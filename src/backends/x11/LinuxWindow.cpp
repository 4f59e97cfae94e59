#include "backends/x11/LinuxWindow.h"

#include "backends/cairo/RegionRects.h"
#include "backends/x11/BufferCopy.h"
#include "backends/x11/LinuxBackend.h"
#include "backends/x11/WindowManagerHints.h"
#include "backends/x11/X11Atoms.h"
#include "backends/x11/XwaylandPlacement.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <vector>

namespace platform {

namespace {

// _NET_WM_STATE client message actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;
constexpr long kSourceApplication = 1;

// The toolkit's button mask: 1 left, 2 right, 4 middle.
int16_t pressedButton(unsigned int xButton) {
    switch (xButton) {
    case Button1:
        return 1;
    case Button3:
        return 2;
    case Button2:
        return 4;
    default:
        return 0; // wheel steps are no presses
    }
}

int16_t heldButtons(unsigned int state) {
    int16_t mask = 0;
    if (state & Button1Mask) mask |= 1;
    if (state & Button3Mask) mask |= 2;
    if (state & Button2Mask) mask |= 4;
    return mask;
}

// The toolkit's shift mask: 1 shift, 2 control, 4 alt.
int16_t shiftKeys(unsigned int state) {
    int16_t mask = 0;
    if (state & ShiftMask) mask |= 1;
    if (state & ControlMask) mask |= 2;
    if (state & Mod1Mask) mask |= 4;
    return mask;
}

// A failure in the program's handler must not end the event loop that called it.
template <class F> void guarded(const char* what, F&& action) {
    try {
        action();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel linux backend: %s failed: %s\n", what, failure.what());
    }
}

// The form's place in pixels, held inside the range the X protocol can carry.
int xPosition(int32_t pixels) {
    return std::clamp<int32_t>(pixels, -32768, 32767);
}

} // namespace

LinuxWindow::LinuxWindow(LinuxBackend& backend, Form& form)
    : BackendWindow(backend, form), m_backend(backend), m_unpresented(cairo_region_create()) {
    Display* display = m_backend.display();
    int screen = m_backend.screen();
    const X11Atoms& atoms = m_backend.atoms();
    PixelScale scale = m_backend.scale();
    FormGeometry geometry(m_form, scale);
    m_x = xPosition(m_form.pixelLeft());
    m_y = xPosition(m_form.pixelTop());
    m_width = geometry.windowWidth();
    m_height = geometry.windowHeight();

    XSetWindowAttributes attributes{};
    // No background: every pixel comes from the back buffer, so the server never flashes a colour.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask;
    m_window = XCreateWindow(display, RootWindow(display, screen), m_x, m_y, static_cast<unsigned>(m_width),
                             static_cast<unsigned>(m_height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixmap | CWBorderPixel | CWBitGravity | CWEventMask |
                                 holdPlaceUnderXwayland(display, attributes),
                             &attributes);

    // No title bar and no frame of the window manager's: the window draws its own.
    long motifHints[5] = {2, 0, 0, 0, 0}; // flags: decorations; decorations: none
    XChangeProperty(display, m_window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motifHints), 5);

    // Never takes the focus; a tool window of the host's, above it.
    describeWindow(display, m_window, atoms, m_form.className(), false);
    describeAsUtility(display, m_window, atoms);
    belongTo(display, m_window, m_backend.hostWindow());
    long userTime = 0; // EWMH: not to be activated when mapped
    XChangeProperty(display, m_window, atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&userTime), 1);
    writeSizeHints();

    m_gc = XCreateGC(display, m_window, 0, nullptr);
    m_copy =
        std::make_unique<BufferCopy>(display, m_backend.screen(), m_window, m_gc, m_backend.spareBuffer());
    resizeBuffer();
    m_backend.attach(*this);
    startDesignTimers();
    syncVisibility();
    XFlush(display);
}

LinuxWindow::~LinuxWindow() {
    m_backend.detach(*this);
    m_copy.reset();
    XFreeGC(m_backend.display(), m_gc);
    XDestroyWindow(m_backend.display(), m_window);
    XFlush(m_backend.display());
}

void LinuxWindow::hostWindowChanged() {
    belongTo(m_backend.display(), m_window, m_backend.hostWindow());
}

void LinuxWindow::geometryChanged() {
    syncGeometry();
    // The border style may have changed with it: the frame is part of the picture.
    m_repaint.invalidateAll();
}

void LinuxWindow::controlChanged(Control& control) {
    m_repaint.controlChanged(m_form, control, m_backend.scale());
}

bool LinuxWindow::isActivated() const {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_backend.display(), &focus, &revert);
    return focus == m_window;
}

void LinuxWindow::syncGeometry() {
    PixelScale scale = m_backend.scale();
    FormGeometry geometry(m_form, scale);
    int x = xPosition(m_form.pixelLeft());
    int y = xPosition(m_form.pixelTop());
    bool sized = geometry.windowWidth() != m_width || geometry.windowHeight() != m_height;
    bool moved = x != m_x || y != m_y;
    if (!sized && !moved) return;
    m_x = x;
    m_y = y;
    if (sized) {
        m_width = geometry.windowWidth();
        m_height = geometry.windowHeight();
        resizeBuffer();
    }
    // A hidden window takes its place and size when it is mapped: the window manager answers each
    // request on its own time, and an old size arriving after the last would count as its own.
    if (!m_mapped) return;
    Display* display = m_backend.display();
    if (sized) {
        // The new bounds first, or the window manager holds the window to the old size.
        writeSizeHints();
        askForSize();
    } else {
        XMoveWindow(display, m_window, m_x, m_y);
    }
}

void LinuxWindow::askForSize() {
    m_pendingSizes.emplace_back(m_width, m_height);
    XMoveResizeWindow(m_backend.display(), m_window, m_x, m_y, static_cast<unsigned>(m_width),
                      static_cast<unsigned>(m_height));
}

void LinuxWindow::syncVisibility() {
    bool visible = m_form.visible();
    if (visible == m_mapped) return;
    Display* display = m_backend.display();
    m_mapped = visible;
    if (visible) {
        // The window manager takes these when it starts to manage the window.
        writeSizeHints();
        writeStateProperty();
        askForSize();
        XMapWindow(display, m_window);
    } else {
        m_viewable = false;
        XWithdrawWindow(display, m_window, m_backend.screen());
    }
}

void LinuxWindow::topmostChanged() {
    if (!m_mapped) return writeStateProperty();
    // A managed window asks the window manager.
    Display* display = m_backend.display();
    const X11Atoms& atoms = m_backend.atoms();
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = m_window;
    message.xclient.message_type = atoms.netWmState;
    message.xclient.format = 32;
    message.xclient.data.l[0] = m_topmost ? kStateAdd : kStateRemove;
    message.xclient.data.l[1] = static_cast<long>(atoms.netWmStateAbove);
    message.xclient.data.l[3] = kSourceApplication;
    XSendEvent(display, RootWindow(display, m_backend.screen()), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

void LinuxWindow::writeSizeHints() {
    holdSizeAndPlace(m_backend.display(), m_window, m_x, m_y, m_width, m_height, true);
}

void LinuxWindow::writeStateProperty() {
    const X11Atoms& atoms = m_backend.atoms();
    Atom states[1] = {atoms.netWmStateAbove};
    XChangeProperty(m_backend.display(), m_window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), m_topmost ? 1 : 0);
}

void LinuxWindow::resizeBuffer() {
    // The buffer follows when it is drawn: the model may pass through several sizes before the
    // window shows.
    m_repaint.resize(m_width, m_height);
}

void LinuxWindow::paintPending() {
    // A window asked to show draws its back buffer at once, viewable or not; the Expose after
    // mapping only presents it, so a start-up draws the window once.
    if (!m_mapped) return;
    std::vector<PixelRect> drawn = drawDirty();
    if (!m_viewable) return;
    for (const PixelRect& rect : drawn)
        addRect(m_unpresented, rect);
    present();
}

std::vector<PixelRect> LinuxWindow::drawDirty() {
    if (m_repaint.empty()) return {};
    cairo_surface_t* buffer = m_copy->bufferToDraw(m_width, m_height);
    if (!buffer) return {};
    std::vector<PixelRect> rects = m_repaint.take(m_form, m_backend.scale());
    {
        CairoHandle cr(cairo_create(buffer));
        for (const PixelRect& rect : rects) {
            m_backend.painter().paint(cr.get(), m_form, rect);
            m_paintedPixels += static_cast<long>(rect.width) * rect.height;
        }
    }
    cairo_surface_flush(buffer);
    return rects;
}

void LinuxWindow::present() {
    if (!m_copy->holds(m_width, m_height) || cairo_region_is_empty(m_unpresented.get())) return;
    RegionHandle shown(std::exchange(m_unpresented, RegionHandle(cairo_region_create())));
    for (const PixelRect& rect : rectsOf(shown))
        m_copy->show(rect);
}

bool LinuxWindow::presentedThroughSharedMemory() const {
    return m_copy && m_copy->sharedLastTime();
}

void LinuxWindow::handleEvent(XEvent& event) {
    switch (event.type) {
    case Expose:
        // What the server lost is in the back buffer: shown again, not drawn again.
        m_viewable = true;
        addRect(m_unpresented, {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height});
        break;
    case UnmapNotify:
        m_viewable = false;
        break;
    case VisibilityNotify:
        // Another window came over it (the host raised again, say): back on top, which a window
        // manager allows a window above its owner. Only a change is told, so a window that stays
        // below one of a higher layer asks once. Its own message box stays above it.
        if (event.xvisibility.state != VisibilityUnobscured && m_mapped && m_topmost &&
            !m_backend.modalLoopRunning())
            XRaiseWindow(m_backend.display(), m_window);
        break;
    case ConfigureNotify:
        serverResized(event.xconfigure.width, event.xconfigure.height);
        break;
    case ButtonPress: {
        if (m_backend.modalLoopRunning()) break;
        int16_t button = pressedButton(event.xbutton.button);
        if (!button) break;
        auto [x, y] = insidePoint(event.xbutton.x_root, event.xbutton.y_root);
        int16_t shift = shiftKeys(event.xbutton.state);
        guarded("a mouse handler", [&] { m_form.pointerDown(button, shift, x, y); });
        break;
    }
    case ButtonRelease:
        m_form.pointerUp(heldButtons(event.xbutton.state) & ~pressedButton(event.xbutton.button));
        break;
    case MotionNotify: {
        if (m_backend.modalLoopRunning()) break;
        // Only the latest of a run of moves matters: the window follows the pointer, not its path.
        Display* display = m_backend.display();
        while (XEventsQueued(display, QueuedAlready) > 0) {
            XEvent next;
            XPeekEvent(display, &next);
            if (next.type != MotionNotify || next.xmotion.window != m_window) break;
            XNextEvent(display, &event);
        }
        auto [x, y] = insidePoint(event.xmotion.x_root, event.xmotion.y_root);
        int16_t buttons = heldButtons(event.xmotion.state);
        int16_t shift = shiftKeys(event.xmotion.state);
        guarded("a mouse handler", [&] { m_form.pointerMove(buttons, shift, x, y); });
        break;
    }
    default:
        break;
    }
}

void LinuxWindow::serverResized(int width, int height) {
    auto own = std::find(m_pendingSizes.begin(), m_pendingSizes.end(), std::pair{width, height});
    if (own != m_pendingSizes.end()) {
        m_pendingSizes.erase(m_pendingSizes.begin(), own + 1);
        return;
    }
    if (width == m_width && height == m_height) return;
    // The window system changed the size: the model hears of it, and its Resize may answer with
    // the fixed size again, which goes back to the server.
    PixelScale scale = m_backend.scale();
    m_width = width;
    m_height = height;
    guarded("the Resize handler", [&] {
        m_form.systemResized(static_cast<float>(width) * scale.twipsPerPixelX,
                             static_cast<float>(height) * scale.twipsPerPixelY);
    });
    resizeBuffer();
    syncGeometry();
    // A hidden window's answer would wait for its mapping, but the server holds a size of its own.
    if (!m_mapped && (m_width != width || m_height != height)) askForSize();
}

std::pair<float, float> LinuxWindow::insidePoint(int rootX, int rootY) {
    // From the pointer's root position and the model's window position: coordinates relative to
    // the window are stale while the window manager is still applying the last move.
    PixelScale scale = m_backend.scale();
    double x = rootX * static_cast<double>(scale.twipsPerPixelX) - m_form.left() - m_form.frameWidthX();
    double y = rootY * static_cast<double>(scale.twipsPerPixelY) - m_form.top() - m_form.frameWidthY();
    return {static_cast<float>(x), static_cast<float>(y)};
}

} // namespace platform
