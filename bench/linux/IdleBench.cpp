// The shown window when nothing changes, on the real event loop: how often the process wakes (its
// voluntary context switches: each sleep of the loop that ends is one) and the CPU it takes; and
// the same of a bare window with a 500 ms timer on a plain poll() loop, measured right before it.

#include "BareWindow.h"
#include "LinuxPanelHost.h"
#include "Reported.h"
#include "ShownPanel.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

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

void IdleBareWindow(benchmark::State& state) {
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

BENCHMARK(IdleBareWindow)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(IdleWindow)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace linuxbench
