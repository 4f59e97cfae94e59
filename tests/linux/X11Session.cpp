/*
 * Gives the tests a second client's view of the X server, over a connection separate from the
 * backend's. It reads windows, properties, focus and pixels back from the server, and plays the
 * user by sending pointer, button and key events through XTEST. It can also create plain host
 * windows, which it remembers and destroys before it closes the connection. Calls that change
 * windows or focus wait for the server to process them, while faked input is only flushed, so a
 * test has to let the application handle it.
 */
#include "X11Session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <stdexcept>

namespace linuxtest {

X11Session::X11Session() : m_display(XOpenDisplay(nullptr)) {
    if (!m_display) throw std::runtime_error("the test cannot open DISPLAY");
    int event = 0, error = 0, major = 0, minor = 0;
    // All faked input below goes through XTEST, so its absence is reported at once and not as
    // input that has no effect.
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
}

X11Session::~X11Session() {
    for (XWindow window : m_hostWindows)
        XDestroyWindow(m_display, window);
    XCloseDisplay(m_display);
}

XWindow X11Session::root() const {
    return DefaultRootWindow(m_display);
}

void X11Session::sync() {
    // Returns when the server has processed every request sent so far on this connection. False
    // keeps events that have arrived in the queue.
    XSync(m_display, False);
}

void X11Session::raise(XWindow window) {
    XRaiseWindow(m_display, window);
    XSync(m_display, False);
}

void X11Session::resize(XWindow window, int width, int height) {
    XResizeWindow(m_display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(m_display, False);
}

std::pair<int, int> X11Session::toRoot(XWindow window, int x, int y) {
    // Xlib demands a place for the child window under the point, though nobody needs it here.
    Window child = None;
    int rootX = 0, rootY = 0;
    XTranslateCoordinates(m_display, window, root(), x, y, &rootX, &rootY, &child);
    return {rootX, rootY};
}

XWindow X11Session::createHostWindow(int x, int y, int width, int height) {
    int screen = DefaultScreen(m_display);
    Window window = XCreateSimpleWindow(m_display, root(), x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, BlackPixel(m_display, screen),
                                        WhitePixel(m_display, screen));
    XWMHints* hints = XAllocWMHints();
    // Tells the window manager that this window accepts the keyboard focus.
    hints->flags = InputHint;
    hints->input = True;
    XSetWMHints(m_display, window, hints);
    XFree(hints);
    XSizeHints* size = XAllocSizeHints();
    // Marks the position as chosen by the user, which window managers commonly respect where they
    // would otherwise place the window themselves.
    size->flags = USPosition;
    size->x = x;
    size->y = y;
    XSetWMNormalHints(m_display, window, size);
    XFree(size);
    XStoreName(m_display, window, "host");
    // Mapped last: the window manager reads the hints when it takes the window over, so they must
    // be in place by then.
    XMapWindow(m_display, window);
    XSync(m_display, False);
    m_hostWindows.push_back(window);
    return window;
}

bool X11Session::isViewable(Window window) {
    XWindowAttributes attributes{};
    // IsViewable also demands that every ancestor is mapped. A mapped window inside an unmapped
    // frame does not count.
    return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
}

XWindow X11Session::parentOf(Window window) {
    Window rootWindow = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, window, &rootWindow, &parent, &children, &count)) return None;
    // Xlib allocates the list of children even though only the parent is wanted; it is null for a
    // window without children.
    if (children) XFree(children);
    return parent;
}

XWindow X11Session::focus() {
    Window focused = None;
    int revert = 0;
    XGetInputFocus(m_display, &focused, &revert);
    // Besides a window this can be None or PointerRoot, when no single window holds the focus.
    return focused;
}

void X11Session::setFocus(Window window) {
    // The window must be viewable at this moment, or the server answers with a BadMatch error.
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

std::vector<long> X11Session::longs(Window window, const char* property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // Reads at most 64 items of 32 bits from the start of the property; a longer one is cut off
    // there.
    if (XGetWindowProperty(m_display, window, atom(property), 0, 64, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data) {
        // Xlib hands out 32-bit items as an array of C long, 8 bytes each on 64-bit Linux, so the
        // data must not be read as int32_t. Properties of 8 or 16 bits give an empty result, as
        // does a missing one.
        if (format == 32) values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}

std::vector<XAtom> X11Session::atoms(Window window, const char* property) {
    std::vector<XAtom> result;
    for (long value : longs(window, property))
        result.push_back(static_cast<XAtom>(value));
    return result;
}

XAtom X11Session::atom(const char* name) {
    // False creates the atom if the server does not know the name yet.
    return XInternAtom(m_display, name, False);
}

std::vector<XWindow> X11Session::stacking() {
    std::vector<XWindow> result;
    // The window manager keeps this list on the root window, ordered from bottom to top. It is
    // empty if no manager provides it.
    for (long value : longs(root(), "_NET_CLIENT_LIST_STACKING"))
        result.push_back(static_cast<XWindow>(value));
    return result;
}

XWindow X11Session::frameOf(Window window) {
    Window current = window;
    for (;;) {
        Window parent = parentOf(current);
        // Stops at the ancestor directly below the root, which is the window manager's frame, or
        // the window itself if it was never reparented. A failed query yields None and ends the
        // climb too.
        if (parent == None || parent == root()) return current;
        current = parent;
    }
}

std::vector<XWindow> X11Session::rootChildren() {
    Window rootWindow = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<XWindow> result;
    // Direct children of the root from bottom to top: frames and unmanaged windows, mapped or not.
    if (XQueryTree(m_display, root(), &rootWindow, &parent, &children, &count) && children) {
        result.assign(children, children + count);
        XFree(children);
    }
    return result;
}

platform::PixelRect X11Session::rootGeometry(Window window) {
    Window rootWindow = None, child = None;
    int x = 0, y = 0, rootX = 0, rootY = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(m_display, window, &rootWindow, &x, &y, &width, &height, &border, &depth);
    // XGetGeometry gives the position relative to the parent, which may be a frame, so the
    // window's own origin is translated to root coordinates instead.
    XTranslateCoordinates(m_display, window, root(), 0, 0, &rootX, &rootY, &child);
    return {rootX, rootY, static_cast<int>(width), static_cast<int>(height)};
}

std::vector<uint32_t> X11Session::pixels(Window window, int width, int height) {
    XImage* image = XGetImage(m_display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> result;
    // An empty result stands for a failed read; callers check the size before indexing.
    if (!image) return result;
    result.reserve(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            result.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return result;
}

void X11Session::movePointer(int rootX, int rootY) {
    // Screen -1 means the one the pointer is on.
    XTestFakeMotionEvent(m_display, -1, rootX, rootY, CurrentTime);
    XFlush(m_display);
}

void X11Session::button(unsigned int number, bool press) {
    XTestFakeButtonEvent(m_display, number, press ? True : False, CurrentTime);
    XFlush(m_display);
}

void X11Session::click(int rootX, int rootY) {
    // The server handles one connection's requests in order, so the pointer has arrived before the
    // button goes down.
    movePointer(rootX, rootY);
    button(1, true);
    button(1, false);
}

void X11Session::key(const char* keysymName) {
    // Takes an Xlib keysym name such as Return and finds its key in the current keyboard map. No
    // modifier is pressed along with it, so the name A types a small a.
    KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysymName));
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
}

} // namespace linuxtest
