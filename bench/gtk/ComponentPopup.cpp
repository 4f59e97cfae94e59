// The component's window shown for a stop, as a program of its own: a panel host loads the
// component and calls ShowMe with the arrow at (400, 300), both status words 0.
//
// Usage: popup_component [--stay]
// Reports on descriptor 3, once the window is on the screen and painted there:
// "<X window id> <CPU microseconds so far>\n". Ends then, or with --stay runs the panel's event
// loop until a signal.

#include "LinuxPanelHost.h"
#include "ReadySignal.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--stay") != 0)) {
        std::fprintf(stderr, "usage: %s [--stay]\n", argv[0]);
        return 2;
    }
    try {
        linuxbench::LinuxPanelHost host;
        host.showUntilPainted();
        XSync(host.x11.display(), False);
        benchpeer::reportReady(static_cast<unsigned long>(host.window().hWnd()));
        while (argc == 2)
            host.x11.runFor(60 * 1000);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "popup_component: %s\n", failure.what());
        return 1;
    }
    return 0;
}
