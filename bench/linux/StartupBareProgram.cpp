// A program of its own that shows the bare window, drawing the panel scene it reads from the file
// named, and ends at its first frame: the floor's side of the whole-process start-up figure. The
// least a program can do for that frame: libX11, cairo, pango and giflib only, each picture
// decoded once, each text laid out once, nothing kept for a second frame.

#include "BareWindow.h"
#include "PanelSceneFile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SCENE-FILE\n", argv[0]);
        return 2;
    }
    try {
        linuxbench::PanelScene scene = linuxbench::readPanelScene(argv[1]);
        linuxbench::DisplayHandle display = linuxbench::openFloorDisplay();
        linuxbench::showBareWindow(display.get(), scene);
        std::fflush(stderr);
        std::_Exit(0);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel_startup_bare: %s\n", failure.what());
        return 1;
    }
}
