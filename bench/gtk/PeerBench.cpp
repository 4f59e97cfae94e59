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
constexpr int kIdleSeconds = 20;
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

Ready startUpOnce(Peer peer) {
    Ready ready{};
    {
        PeerProcess child(commandOf(peer, false));
        ready = child.waitReady();
        child.waitForExit();
    }
    // The window manager lets go of the last window before the next one comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return ready;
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
        for (auto _ : state) {
            for (int pair = 0; pair <= kWarmPairs; ++pair) {
                for (Peer peer : pair % 2 ? std::vector{Peer::gtk, Peer::component}
                                          : std::vector{Peer::component, Peer::gtk}) {
                    Ready ready = startUpOnce(peer);
                    if (pair == 0) continue;
                    wall[peer].push_back(ready.wallSeconds * 1000);
                    cpu[peer].push_back(ready.cpuSeconds * 1000);
                }
            }
        }
        state.counters["component_ms"] = median(wall[Peer::component]);
        state.counters["gtk_ms"] = median(wall[Peer::gtk]);
        state.counters["wall_ratio"] = medianRatio(wall[Peer::component], wall[Peer::gtk]);
        state.counters["component_cpu_ms"] = median(cpu[Peer::component]);
        state.counters["gtk_cpu_ms"] = median(cpu[Peer::gtk]);
        state.counters["cpu_ratio"] = medianRatio(cpu[Peer::component], cpu[Peer::gtk]);
    });
}

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// Each peer's window as it first showed, for the comparison of the two pictures.
std::map<Peer, benchpeer::WindowPixels>& shownPixels() {
    static std::map<Peer, benchpeer::WindowPixels> shown;
    return shown;
}

void idle(benchmark::State& state, Peer peer) {
    std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
    if (!display) throw std::runtime_error("cannot open DISPLAY");
    PeerProcess child(commandOf(peer, true));
    Ready ready = child.waitReady();
    benchpeer::WindowPixels pixels = benchpeer::pixelsOf(display.get(), ready.window);
    if (pixels.width != kWidth || pixels.height != kHeight)
        throw std::runtime_error("the window is " + std::to_string(pixels.width) + " by " +
                                 std::to_string(pixels.height) + " pixels, not 567 by 359");
    shownPixels()[peer] = std::move(pixels);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSettleMs));
    double cpuBefore = 0;
    double cpuAfter = 0;
    long switchesBefore = 0;
    long switchesAfter = 0;
    for (auto _ : state) {
        cpuBefore = child.cpuSeconds();
        switchesBefore = child.voluntarySwitches();
        std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
        cpuAfter = child.cpuSeconds();
        switchesAfter = child.voluntarySwitches();
    }
    benchpeer::Memory memory = child.memory();
    state.counters["cpu_ms_per_min"] = (cpuAfter - cpuBefore) * 1000 * 60 / kIdleSeconds;
    state.counters["wake_ups_per_s"] = static_cast<double>(switchesAfter - switchesBefore) / kIdleSeconds;
    state.counters["peak_mb"] = static_cast<double>(memory.peakKilobytes) / 1024;
    state.counters["idle_mb"] = static_cast<double>(memory.residentKilobytes) / 1024;
    auto& shown = shownPixels();
    if (peer == Peer::gtk && shown.count(Peer::component))
        state.counters["unlike_pixels"] =
            static_cast<double>(benchpeer::unlikePixels(shown[Peer::component], shown[Peer::gtk]));
}

void IdleComponent(benchmark::State& state) {
    linuxbench::reported(state, "IdleComponent", [&] { idle(state, Peer::component); });
}

void IdleGtk(benchmark::State& state) {
    linuxbench::reported(state, "IdleGtk", [&] { idle(state, Peer::gtk); });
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
BENCHMARK(IdleComponent)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleGtk)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    if (!windowsShow(argv[0])) return 2;
    const double comparison = std::nan("");
    return bench::runFigures(
        argc, argv,
        {
            bench::counterRule("gtk peer: time to first pixels, component / GTK 3 (wall, process, 11 pairs)",
                               "PairedStartUp", "wall_ratio", 1.0),
            bench::counterRule("gtk peer: first pixels, component, ms of wall time (median of 11)",
                               "PairedStartUp", "component_ms", comparison),
            bench::counterRule("gtk peer: first pixels, GTK 3, ms of wall time (median of 11)",
                               "PairedStartUp", "gtk_ms", comparison),
            bench::counterRule("gtk peer: CPU to first pixels, component / GTK 3 (each process's own)",
                               "PairedStartUp", "cpu_ratio", comparison),
            bench::counterRatioRule("gtk peer: CPU per idle minute (20 s measured), component / GTK 3",
                                    "IdleComponent", "IdleGtk", "cpu_ms_per_min", 1.0),
            bench::counterRule("gtk peer: CPU ms per idle minute (20 s measured), component", "IdleComponent",
                               "cpu_ms_per_min", comparison),
            bench::counterRule("gtk peer: CPU ms per idle minute (20 s measured), GTK 3", "IdleGtk",
                               "cpu_ms_per_min", comparison),
            bench::counterRatioRule("gtk peer: peak resident memory (VmHWM), component / GTK 3",
                                    "IdleComponent", "IdleGtk", "peak_mb", 1.0),
            bench::counterRatioRule(
                "gtk peer: resident memory when idle (VmRSS after 21 s), component / GTK 3", "IdleComponent",
                "IdleGtk", "idle_mb", 1.0),
            bench::counterRule("gtk peer: peak resident MB (VmHWM), component", "IdleComponent", "peak_mb",
                               comparison),
            bench::counterRule("gtk peer: peak resident MB (VmHWM), GTK 3", "IdleGtk", "peak_mb", comparison),
            bench::counterRule("gtk peer: pixels unlike the component's window, of 567 x 359", "IdleGtk",
                               "unlike_pixels", comparison),
        });
}
