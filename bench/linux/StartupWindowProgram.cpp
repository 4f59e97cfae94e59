// A program of its own that shows the component's window for a stop on the Linux backend and ends
// at its first presented frame: the component's side of the whole-process start-up figure.

#include "LinuxPanelHost.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main() {
    try {
        linuxbench::LinuxPanelHost host;
        host.setWords(16, 16); // machine 2's safety circuit is open and stopped it
        host.showUntilPainted();
        std::fflush(stderr);
        std::_Exit(0); // at the first frame: what a host does afterwards is not start-up
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel_startup_window: %s\n", failure.what());
        return 1;
    }
}
