/*
 * Waits until an X window is really on the screen and gives up after five seconds with one shared
 * error that asks for a window manager. One wait sleeps on the caller's X connection until the
 * window's Expose arrives; the other opens a connection of its own and maps a probe window
 * repeatedly until isViewable accepts it. Both limits use the steady clock, so a change of the
 * system time does not move them.
 */
#include "WindowWait.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace linuxbench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLongestWait = std::chrono::seconds(5);

[[noreturn]] void noWindowManager() {
    throw std::runtime_error("a window did not appear within five seconds: a window manager must run on the "
                             "display (scripts/with-x11.sh starts one)");
}

} // namespace

bool isViewable(_XDisplay* display, unsigned long window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

AppearDeadline::AppearDeadline() : m_until(Clock::now() + kLongestWait) {}

void AppearDeadline::check() const {
    if (Clock::now() > m_until) noWindowManager();
}

void waitForExpose(_XDisplay* display, unsigned long window) {
    AppearDeadline deadline;
    XEvent event;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!XCheckTypedWindowEvent(display, window, Expose, &event)) {
        deadline.check();
        // The 100 ms limit brings the loop back to the deadline check even when the server sends
        // nothing.
        poll(&connection, 1, 100);
    }
}

void waitForWindowManager() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open DISPLAY: run under an X server or scripts/with-x11.sh");
    Window probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    auto until = Clock::now() + kLongestWait;
    bool shown = false;
    while (!shown && Clock::now() < until) {
        XMapWindow(display, probe);
        auto again = Clock::now() + std::chrono::milliseconds(100);
        while (!(shown = isViewable(display, probe)) && Clock::now() < again)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
    // Thrown last, so the probe and its connection are released on failure too.
    if (!shown) noWindowManager();
}

} // namespace linuxbench
