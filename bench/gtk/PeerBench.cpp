// The component's window against the same popup written with GTK 3, each a whole process on the
// same X server: time to first pixels in paired runs, CPU per idle minute and resident memory,
// printed as ratios component / GTK. Run under scripts/with-x11.sh (scripts/bench.sh does).

#include "FigureTable.h"
#include "PeerProcess.h"
#include "Reported.h"
#include "WindowPixels.h"
#include "WindowWait.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using benchpeer::PeerProcess;
using benchpeer::Ready;

constexpr int kWarmPairs = 11;
constexpr int kIdleSeconds = 30;
constexpr int kSettleMs = 1000;
// The component's window at 1280 and the peer's.
constexpr int kWidth = 567;
constexpr int kHeight = 359;

enum class Peer { component, gtk };

std::vector<std::string> commandOf(Peer peer, bool stay) {
    std::vector<std::string> command = peer == Peer::component
                                           ? std::vector<std::string>{OSTREL_POPUP_COMPONENT}
                                           : std::vector<std::string>{OSTREL_POPUP_GTK, OSTREL_ASSETS_DIR};
    if (stay) command.emplace_back("--stay");
    return command;
}

struct StartUp {
    Ready ready;
    long peakKilobytes;
};

StartUp startUpOnce(Peer peer) {
    StartUp run{};
    {
        PeerProcess child(commandOf(peer, false));
        run.ready = child.waitReady();
        run.peakKilobytes = child.waitForExit();
    }
    // The window manager lets go of the last window before the next one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The ratio within each pair, then the median of the pairs' ratios: a slow moment of the machine
// falls on both runs of a pair.
double medianRatio(const std::vector<double>& measured, const std::vector<double>& floor) {
    std::vector<double> ratios;
    for (size_t i = 0; i < measured.size() && i < floor.size(); ++i)
        ratios.push_back(measured[i] / floor[i]);
    return median(ratios);
}

// Pairs in alternating order, so that neither peer always runs on what the other left behind;
// the first pair warms the file and font caches for both and is not counted.
void PairedStartUp(benchmark::State& state) {
    linuxbench::reported(state, "PairedStartUp", [&] {
        std::map<Peer, std::vector<double>> wall;
        std::map<Peer, std::vector<double>> cpu;
        std::map<Peer, double> firstWall;
        std::map<Peer, double> firstPeak;
        for (auto _ : state) {
            for (int pair = 0; pair <= kWarmPairs; ++pair) {
                for (Peer peer : pair % 2 ? std::vector{Peer::gtk, Peer::component}
                                          : std::vector{Peer::component, Peer::gtk}) {
                    StartUp run = startUpOnce(peer);
                    if (pair == 0) {
                        firstWall[peer] = run.ready.wallSeconds * 1000;
                        firstPeak[peer] = static_cast<double>(run.peakKilobytes) / 1024;
                        continue;
                    }
                    wall[peer].push_back(run.ready.wallSeconds * 1000);
                    cpu[peer].push_back(run.ready.cpuSeconds * 1000);
                }
            }
        }
        state.counters["component_ms"] = median(wall[Peer::component]);
        state.counters["gtk_ms"] = median(wall[Peer::gtk]);
        state.counters["wall_ratio"] = medianRatio(wall[Peer::component], wall[Peer::gtk]);
        state.counters["component_cpu_ms"] = median(cpu[Peer::component]);
        state.counters["gtk_cpu_ms"] = median(cpu[Peer::gtk]);
        state.counters["cpu_ratio"] = medianRatio(cpu[Peer::component], cpu[Peer::gtk]);
        state.counters["first_component_ms"] = firstWall[Peer::component];
        state.counters["first_gtk_ms"] = firstWall[Peer::gtk];
        state.counters["first_component_peak_mb"] = firstPeak[Peer::component];
        state.counters["first_gtk_peak_mb"] = firstPeak[Peer::gtk];
    });
}

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The window as it first showed; fails unless it has the component's size at 1280.
benchpeer::WindowPixels shownAtSize(Display* display, unsigned long window) {
    benchpeer::WindowPixels pixels = benchpeer::pixelsOf(display, window);
    if (pixels.width != kWidth || pixels.height != kHeight)
        throw std::runtime_error("a window is " + std::to_string(pixels.width) + " by " +
                                 std::to_string(pixels.height) + " pixels, not 567 by 359");
    return pixels;
}

struct Usage {
    double cpuSeconds;
    long wakeUps;
};

Usage usageOf(const PeerProcess& child) {
    return {child.cpuSeconds(), child.voluntarySwitches()};
}

// Both shown at once and measured over the same seconds, so that whatever else the machine does
// falls on both alike. The peer's window stands over the component's, where neither is exposed
// again. Each has started once before on this server: the first GTK program of a server sets up
// GL to choose its visuals (some 55 MB more with Mesa's software renderer) and leaves the choice
// on the root window for the ones after it.
void IdleSideBySide(benchmark::State& state) {
    linuxbench::reported(state, "IdleSideBySide", [&] {
        for (Peer peer : {Peer::component, Peer::gtk})
            startUpOnce(peer);
        std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
        if (!display) throw std::runtime_error("cannot open DISPLAY");
        std::map<Peer, std::unique_ptr<PeerProcess>> children;
        std::map<Peer, benchpeer::WindowPixels> shown;
        for (Peer peer : {Peer::component, Peer::gtk}) {
            children[peer] = std::make_unique<PeerProcess>(commandOf(peer, true));
            shown[peer] = shownAtSize(display.get(), children[peer]->waitReady().window);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
        std::map<Peer, Usage> before;
        std::map<Peer, Usage> after;
        for (auto _ : state) {
            for (auto& [peer, child] : children)
                before[peer] = usageOf(*child);
            std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
            for (auto& [peer, child] : children)
                after[peer] = usageOf(*child);
        }
        std::map<Peer, double> cpuPerMinute;
        std::map<Peer, benchpeer::Memory> memory;
        for (auto& [peer, child] : children) {
            cpuPerMinute[peer] =
                (after[peer].cpuSeconds - before[peer].cpuSeconds) * 1000 * 60 / kIdleSeconds;
            memory[peer] = child->memory();
            const std::string name = peer == Peer::component ? "component" : "gtk";
            state.counters[name + "_cpu_ms_per_min"] = cpuPerMinute[peer];
            state.counters[name + "_wake_ups_per_s"] =
                static_cast<double>(after[peer].wakeUps - before[peer].wakeUps) / kIdleSeconds;
            state.counters[name + "_peak_mb"] = static_cast<double>(memory[peer].peakKilobytes) / 1024;
        }
        state.counters["cpu_ratio"] = cpuPerMinute[Peer::component] / cpuPerMinute[Peer::gtk];
        state.counters["peak_ratio"] = static_cast<double>(memory[Peer::component].peakKilobytes) /
                                       static_cast<double>(memory[Peer::gtk].peakKilobytes);
        state.counters["idle_ratio"] = static_cast<double>(memory[Peer::component].residentKilobytes) /
                                       static_cast<double>(memory[Peer::gtk].residentKilobytes);
        state.counters["unlike_pixels"] =
            static_cast<double>(benchpeer::unlikePixels(shown[Peer::component], shown[Peer::gtk]));
    });
}

// Without a display the wait says so and names scripts/with-x11.sh.
bool windowsShow(const char* program) {
    try {
        linuxbench::waitForWindowManager();
        return true;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", program, failure.what());
        return false;
    }
}

} // namespace

BENCHMARK(PairedStartUp)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleSideBySide)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!windowsShow(argv[0])) return 2;
    const double comparison = std::nan("");
    // Both sleep in poll between the same two wake-ups a second, so an idle minute's CPU is mostly
    // the kernel's wake-up, alike for both, and two runs of the same loop differ by some 5 %: not
    // worse means within a tenth.
    const double idleBound = 1.1;
    return bench::runFigures(
        argc, argv,
        {
            bench::counterRule("gtk peer: time to first pixels, component / GTK 3 (wall, process, 11 pairs)",
                               "PairedStartUp", "wall_ratio", 1.0),
            bench::counterRule("gtk peer: first pixels, component, ms of wall time (median of 11)",
                               "PairedStartUp", "component_ms", comparison),
            bench::counterRule("gtk peer: first pixels, GTK 3, ms of wall time (median of 11)",
                               "PairedStartUp", "gtk_ms", comparison),
            bench::counterRule(
                "gtk peer: first pixels, component, ms of wall time, first start on the server",
                "PairedStartUp", "first_component_ms", comparison),
            bench::counterRule("gtk peer: first pixels, GTK 3, ms of wall time, first start on the server",
                               "PairedStartUp", "first_gtk_ms", comparison),
            bench::counterRule("gtk peer: CPU to first pixels, component / GTK 3 (each process's own)",
                               "PairedStartUp", "cpu_ratio", comparison),
            bench::counterRule(
                "gtk peer: CPU per idle minute (30 s measured, side by side), component / GTK 3",
                "IdleSideBySide", "cpu_ratio", idleBound),
            bench::counterRule("gtk peer: CPU ms per idle minute, component", "IdleSideBySide",
                               "component_cpu_ms_per_min", comparison),
            bench::counterRule("gtk peer: CPU ms per idle minute, GTK 3", "IdleSideBySide",
                               "gtk_cpu_ms_per_min", comparison),
            bench::counterRule(
                "gtk peer: peak resident memory (VmHWM, not the first start), component / GTK 3",
                "IdleSideBySide", "peak_ratio", 1.0),
            bench::counterRule(
                "gtk peer: resident memory idle (VmRSS after 31 s, not the first start), component / GTK 3",
                "IdleSideBySide", "idle_ratio", 1.0),
            bench::counterRule("gtk peer: peak resident MB (VmHWM), component", "IdleSideBySide",
                               "component_peak_mb", comparison),
            bench::counterRule("gtk peer: peak resident MB (VmHWM), GTK 3", "IdleSideBySide", "gtk_peak_mb",
                               comparison),
            bench::counterRule("gtk peer: peak resident MB, component, first start on the server",
                               "PairedStartUp", "first_component_peak_mb", comparison),
            bench::counterRule("gtk peer: peak resident MB, GTK 3, first start on the server",
                               "PairedStartUp", "first_gtk_peak_mb", comparison),
            bench::counterRule("gtk peer: pixels unlike the component's window, of 567 x 359",
                               "IdleSideBySide", "unlike_pixels", comparison),
        });
}
