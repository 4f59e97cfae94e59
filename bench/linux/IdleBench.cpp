// The shown window when nothing changes, on the real event loop: how often the process wakes (its
// voluntary context switches: each sleep of the loop that ends is one) and the CPU it takes; and
// its CPU against a bare window's with a 500 ms timer on a plain poll() loop, both shown at once on
// the one X server, the bare one on a thread of its own, in pairs of a few seconds each.

#include "IdleBench.h"
#include "BareWindow.h"
#include "LinuxPanelHost.h"
#include "Reported.h"
#include "ShownPanel.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <barrier>
#include <ctime>
#include <thread>
#include <vector>

namespace linuxbench {

namespace {

constexpr int kIdleSeconds = 20;

struct Usage {
    long wakeUps;
    double cpuMilliseconds;
};

Usage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    };
    return {usage.ru_nvcsw, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

void reportUsage(benchmark::State& state, const Usage& before, const Usage& after) {
    state.counters["wake_ups_per_s"] = static_cast<double>(after.wakeUps - before.wakeUps) / kIdleSeconds;
    state.counters["cpu_ms_per_min"] = (after.cpuMilliseconds - before.cpuMilliseconds) * 60 / kIdleSeconds;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

[[maybe_unused]] void IdleBareWindow(benchmark::State& state) {
    reported(state, "IdleBareWindow", [&] {
        const Panel& shown = panel();
        DisplayHandle display = openFloorDisplay();
        Window window = showBareWindow(display.get(), shown.scene);
        idleBareWindow(display.get(), 1000); // as the component's window settles first
        Usage before{};
        Usage after{};
        for (auto _ : state) {
            before = usageNow();
            idleBareWindow(display.get(), kIdleSeconds * 1000);
            after = usageNow();
        }
        reportUsage(state, before, after);
        removeBareWindow(display.get(), window);
    });
}

void IdleWindow(benchmark::State& state) {
    reported(state, "IdleWindow", [&] {
        LinuxPanelHost host;
        host.showUntilPainted();
        host.settle();
        Usage before{};
        Usage after{};
        for (auto _ : state) {
            before = usageNow();
            host.x11.runFor(kIdleSeconds * 1000);
            after = usageNow();
        }
        reportUsage(state, before, after);
    });
}

} // namespace

bench::Paired idleCpuSideBySide() {
    // Sixteen ticks a pair: with fewer, one slow wake-up on either side moves the pair's ratio more
    // than the figure's margin.
    constexpr int kPairs = 8;
    constexpr int kPairMilliseconds = 8000;
    const Panel& shown = panel();
    LinuxPanelHost host;
    host.showUntilPainted();
    host.settle();
    std::barrier<> together(2);
    std::vector<double> bareCpu(kPairs);
    // Beside the component's window, not under it: a window wholly covered is never exposed.
    PanelScene beside = shown.scene;
    beside.left = shown.scene.left >= beside.width + 10 ? 0 : shown.scene.left + shown.scene.width + 10;
    std::jthread bare([&] {
        DisplayHandle display = openFloorDisplay();
        Window window = showBareWindow(display.get(), beside);
        idleBareWindow(display.get(), 1000); // as the component's window settles first
        for (double& cpu : bareCpu) {
            together.arrive_and_wait();
            const double before = threadCpuSeconds();
            idleBareWindow(display.get(), kPairMilliseconds);
            cpu = threadCpuSeconds() - before;
            together.arrive_and_wait();
        }
        removeBareWindow(display.get(), window);
    });
    host.x11.runFor(1000);
    std::vector<double> ratios;
    std::vector<double> windowCpu;
    for (int pair = 0; pair < kPairs; ++pair) {
        together.arrive_and_wait();
        const double before = threadCpuSeconds();
        host.x11.runFor(kPairMilliseconds);
        windowCpu.push_back(threadCpuSeconds() - before);
        together.arrive_and_wait();
        ratios.push_back(windowCpu.back() / bareCpu[static_cast<size_t>(pair)]);
    }
    bare.join();
    const bench::Quantiles spread = bench::quantilesOf(ratios);
    // CPU per idle minute, in seconds, for the table's "against" figures (shown in ms).
    const double perMinute = 60.0 / (kPairMilliseconds / 1000.0);
    bench::Paired paired;
    paired.median = spread.median;
    paired.low = spread.low;
    paired.high = spread.high;
    paired.measuredSeconds = bench::quantilesOf(windowCpu).median * perMinute;
    paired.floorSeconds = bench::quantilesOf(bareCpu).median * perMinute;
    paired.pairs = kPairs;
    return paired;
}

BENCHMARK(IdleWindow)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace linuxbench
