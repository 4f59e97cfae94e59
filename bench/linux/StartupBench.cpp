// Start-up on the Linux backend: from the window object's creation by the first ShowMe of a newly
// loaded library to the window shown and painted, against its floor: a bare X11 window of the
// same size created and mapped, and the same panel, labels and lamps drawn into it once with
// straight cairo and pango calls.

#include "FigureTable.h"
#include "LinuxPanelHost.h"
#include "PanelScene.h"
#include "Reported.h"
#include "WindowWait.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <cairo-xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace linuxbench {

namespace {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayClose>;

// The floor's own connection, as a program of its own would have it.
DisplayHandle openFloorDisplay() {
    DisplayHandle display(XOpenDisplay(nullptr));
    if (!display) throw std::runtime_error("cannot open DISPLAY for the bare window");
    return display;
}

// Created where the panel's window stands, without a title bar, and mapped; the panel drawn
// once it shows.
Window showBareWindow(Display* display, const PanelScene& scene) {
    int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    Window window = XCreateWindow(display, RootWindow(display, screen), scene.left, scene.top,
                                  static_cast<unsigned>(scene.width), static_cast<unsigned>(scene.height), 0,
                                  CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap, &attributes);
    Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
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
    pumpUntilViewable(display, window, [] {});

    cairo_surface_t* surface =
        cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), scene.width, scene.height);
    cairo_t* cr = cairo_create(surface);
    drawPanelScene(cr, scene);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    XSync(display, False);
    return window;
}

void removeBareWindow(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
    // As long as the host's settle: the window manager lets go of the window meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    XSync(display, False);
}

std::vector<uint32_t> pixelsOf(Display* display, Window window, int width, int height) {
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return pixels;
}

// Taken once from a window that the component showed; its texts are drawn once on the way, so
// that the fonts are warm for the component and the floor alike.
struct Panel {
    PanelScene scene;
    std::vector<uint32_t> windowPixels;
};

const Panel& panel() {
    static const Panel taken = [] {
        LinuxPanelHost host;
        host.showUntilPainted();
        Panel made{panelSceneOf(host.window(), host.x11.scale()), {}};
        auto window = static_cast<Window>(host.window().hWnd());
        made.windowPixels = pixelsOf(host.x11.display(), window, made.scene.width, made.scene.height);
        host.closeMe();
        host.unloadLibrary();
        host.settle();
        return made;
    }();
    return taken;
}

void ComponentStartUp(benchmark::State& state) {
    reported(state, "ComponentStartUp", [&] {
        panel();
        LinuxPanelHost host;
        // Once before timing: this backend's picture cache holds the lamps, as it does on a panel
        // that showed the window before.
        host.showUntilPainted();
        host.closeMe();
        host.unloadLibrary();
        host.settle();
        for (auto _ : state) {
            state.PauseTiming();
            host.loadLibrary();
            state.ResumeTiming();
            host.showUntilPainted(); // the first call creates the window object
            state.PauseTiming();
            host.closeMe();
            host.unloadLibrary();
            host.settle();
            state.ResumeTiming();
        }
    });
}

void BareWindowFloor(benchmark::State& state) {
    reported(state, "BareWindowFloor", [&] {
        const Panel& shown = panel();
        DisplayHandle display = openFloorDisplay();
        // The same pixels as the component's window, or this floor is not the same picture.
        Window compared = showBareWindow(display.get(), shown.scene);
        std::vector<uint32_t> floorPixels =
            pixelsOf(display.get(), compared, shown.scene.width, shown.scene.height);
        removeBareWindow(display.get(), compared);
        long unlike = 0;
        for (std::size_t i = 0; i < floorPixels.size() && i < shown.windowPixels.size(); ++i)
            unlike += floorPixels[i] != shown.windowPixels[i];

        for (auto _ : state) {
            Window window = showBareWindow(display.get(), shown.scene);
            state.PauseTiming();
            removeBareWindow(display.get(), window);
            state.ResumeTiming();
        }
        state.counters["unlike_pixels"] = static_cast<double>(unlike);
        state.counters["pixels"] = static_cast<double>(floorPixels.size());
    });
}

} // namespace

// A tenth of a second of timed start-ups per repetition: each one also waits untimed for the
// window manager to let go of the last window, which takes several times as long.
BENCHMARK(ComponentStartUp)
    ->Apply(bench::repeated)
    ->MinTime(0.1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BareWindowFloor)
    ->Apply(bench::repeated)
    ->MinTime(0.1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace linuxbench
