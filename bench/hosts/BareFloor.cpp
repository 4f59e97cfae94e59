// The floor of the toolkit hosts' idle figures: the bench's bare window, shown and left idle on its
// plain poll() loop with a 500 ms timer, on X11 or (WAYLAND_DISPLAY set) as a bare Wayland client.
//   hosts_bare_floor --write-scene FILE        on X11: the panel scene, taken once from the window
//   hosts_bare_floor FILE SECONDS              shows FILE's scene, says so, and idles that long
// Says "hosts_bare_floor: shown" once the window is up, as the hosts say their window is.

#include "BareWaylandClient.h"
#include "BareWindow.h"
#include "PanelSceneFile.h"
#include "ShownPanel.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--write-scene") {
            linuxbench::writePanelScene(linuxbench::panel().scene, argv[2]);
            return 0;
        }
        if (argc != 3) {
            std::fprintf(stderr, "usage: %s --write-scene FILE | %s FILE SECONDS\n", argv[0], argv[0]);
            return 2;
        }
        const linuxbench::PanelScene scene = linuxbench::readPanelScene(argv[1]);
        const int milliseconds = std::atoi(argv[2]) * 1000;
        if (std::getenv("WAYLAND_DISPLAY")) {
            waylandbench::BareWaylandClient bare;
            bare.showScene(scene);
            std::printf("hosts_bare_floor: shown\n");
            std::fflush(stdout);
            bare.idle(milliseconds);
        } else {
            linuxbench::DisplayHandle display = linuxbench::openFloorDisplay();
            linuxbench::showBareWindow(display.get(), scene);
            std::printf("hosts_bare_floor: shown\n");
            std::fflush(stdout);
            linuxbench::idleBareWindow(display.get(), milliseconds);
        }
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "hosts_bare_floor: %s\n", failure.what());
        return 1;
    }
}
