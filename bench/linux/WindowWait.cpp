#include "WindowWait.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace linuxbench {

namespace {

int mapState(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) ? attributes.map_state : -1;
}

} // namespace

bool isViewable(_XDisplay* display, unsigned long window) {
    return mapState(display, window) == IsViewable;
}

void pumpUntilViewable(_XDisplay* display, unsigned long window, const std::function<void()>& pump) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!isViewable(display, window)) {
        if (std::chrono::steady_clock::now() > until) {
            Window root = None, parent = None;
            Window* children = nullptr;
            unsigned int count = 0;
            XQueryTree(display, window, &root, &parent, &children, &count);
            if (children) XFree(children);
            std::fprintf(stderr, "DEBUG window 0x%lx state %d parent 0x%lx state %d\n", window, mapState(display, window), parent, mapState(display, parent));
            throw std::runtime_error("the window did not appear within five seconds: a window manager must run "
                                     "on the display (scripts/with-x11.sh starts one)");
        }
        pump();
    }
}

} // namespace linuxbench
