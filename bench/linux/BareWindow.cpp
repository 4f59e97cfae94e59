/*
 * Shows an undecorated X11 window, draws a panel scene into it once, and can then idle it, read
 * its pixels back or remove it. The caller owns the connection and passes it to each step;
 * showBareWindow comes first because the others work on its window. Nothing redraws the scene
 * later: the idle loop takes Expose events off the queue and drops them.
 */
#include "BareWindow.h"

#include "WindowWait.h"

#include <X11/Xutil.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace linuxbench {

// The floor's own connection, as a program of its own would have it.
DisplayHandle openFloorDisplay() {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) throw std::runtime_error("cannot open DISPLAY for the bare window");
    return display;
}

Window showBareWindow(Display* display, const PanelScene& scene) {
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    // Selected at creation, before the window is mapped, so the first Expose cannot be missed.
    attributes.event_mask = ExposureMask;
    Window window =
        XCreateWindow(display, RootWindow(display, screen), scene.left, scene.top,
                      static_cast<unsigned>(scene.width), static_cast<unsigned>(scene.height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask, &attributes);
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Xlib takes format 32 property data as an array of long, even where long has 64 bits.
    long noDecorations[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display, window, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(noDecorations), 5);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition;
    hints->x = scene.left;
    hints->y = scene.top;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    XMapWindow(display, window);
    // The server need not keep what is drawn into a window before it is visible, so drawing waits
    // for the Expose.
    waitForExpose(display, window);

    cairo_surface_t* surface =
        cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), scene.width, scene.height);
    cairo_t* cr = cairo_create(surface);
    drawPanelScene(cr, scene);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    // Returns only when the server has processed the drawing, so a caller's timing includes it.
    XSync(display, False);
    return window;
}

void removeBareWindow(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
    // As long as the host's settle: the window manager lets go of the window meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XSync(display, True); // the gone window's events with it
}

std::vector<uint32_t> pixelsOf(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    // A failed read gives an empty vector, not an exception.
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

void idleBareWindow(Display* display, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kInterval = std::chrono::milliseconds(500);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    Clock::time_point tick = Clock::now() + kInterval;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < end) {
        // Events already in Xlib's queue do not make the socket readable, so the queue is emptied
        // before poll sleeps.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const Clock::time_point next = std::min(tick, end);
        // Rounded up: 0.4 ms left becomes a 1 ms sleep, where rounding down would call poll with 0
        // and spin.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        poll(&connection, 1, static_cast<int>(std::max<int64_t>(wait.count(), 0)));
        // Steps from the planned time, not from now, so a late wake-up does not shift later ticks.
        if (Clock::now() >= tick) tick += kInterval;
    }
}

} // namespace linuxbench
