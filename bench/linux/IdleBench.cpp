// The shown window when nothing changes, on the real event loop: how often the process wakes (its
// voluntary context switches: each sleep of the loop that ends is one) and the CPU it takes.

#include "LinuxPanelHost.h"
#include "Reported.h"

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
        state.counters["wake_ups_per_s"] = static_cast<double>(after.wakeUps - before.wakeUps) / kIdleSeconds;
        state.counters["cpu_ms_per_min"] =
            (after.cpuMilliseconds - before.cpuMilliseconds) * 60 / kIdleSeconds;
    });
}

} // namespace

BENCHMARK(IdleWindow)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace linuxbench
