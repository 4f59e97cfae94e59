// Start-up on the Linux backend: from the window object's creation by the first ShowMe of a newly
// loaded library to the window shown and painted, against its floor: a bare X11 window of the
// same size created and mapped, and the same panel, labels and lamps drawn into it once with
// straight cairo and pango calls.

#include "StartupBench.h"
#include "BareWindow.h"
#include "FigureTable.h"
#include "LinuxPanelHost.h"
#include "Reported.h"
#include "ShownPanel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <vector>

namespace linuxbench {

namespace {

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

// This process's CPU time in seconds: the client's share of a start-up (the server's is not in it).
double processCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

} // namespace

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Both start-ups in turns, each timed on `clock` alone: loading, closing and the window manager's
// letting go are not counted.
bench::Paired startupAgainstBareWindow(double (*clock)()) {
    const Panel& shown = panel();
    LinuxPanelHost host;
    // Once before: this backend's picture cache holds the lamps, as on a panel that showed the
    // window before.
    host.showUntilPainted();
    host.closeMe();
    host.unloadLibrary();
    host.settle();
    DisplayHandle display = openFloorDisplay();
    return bench::pairedRatio(
        [&](int times) {
            double cpu = 0;
            for (int i = 0; i < times; ++i) {
                host.loadLibrary();
                const double before = clock();
                host.showUntilPainted(); // the first call creates the window object
                cpu += clock() - before;
                host.closeMe();
                host.unloadLibrary();
                host.settle();
            }
            return cpu;
        },
        [&](int times) {
            double cpu = 0;
            for (int i = 0; i < times; ++i) {
                const double before = clock();
                Window window = showBareWindow(display.get(), shown.scene);
                cpu += clock() - before;
                removeBareWindow(display.get(), window);
            }
            return cpu;
        },
        bench::kPairs, 0.004);
}

bench::Paired startupCpuAgainstBareWindow() {
    return startupAgainstBareWindow(processCpuSeconds);
}

bench::Paired startupWallAgainstBareWindow() {
    return startupAgainstBareWindow(wallSeconds);
}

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
