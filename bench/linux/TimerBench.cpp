// The window's 500 ms timer on the Linux backend, on the real event loop: the tick intervals with
// the machine idle and with every core kept busy by other processes, and the ticks in one real
// minute while every tenth tick holds the loop for 700 ms, so that the tick after it comes 200 ms
// late. Each is one long run, not repeated.

#include "BusyCores.h"
#include "LinuxPanelHost.h"
#include "Reported.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace linuxbench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kIntervalSeconds = 20;
constexpr int kMinuteMilliseconds = 60'000;
constexpr int kTickMilliseconds = 500;
constexpr int kSlowTickMilliseconds = 700;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Nearest rank: the smallest sample that at least `share` of the samples do not exceed.
double percentile(std::vector<double> samples, double share) {
    if (samples.empty()) return NAN;
    std::sort(samples.begin(), samples.end());
    auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

// Records when each tick of the window's timer arrives, then refreshes as the window does; the
// timer starts anew, so its first deadline is one interval from now.
class TickLog {
  public:
    explicit TickLog(LinuxPanelHost& host) : m_timer(host.timer()), m_refresh(m_timer.onTick) {
        m_timer.onTick = [this] {
            m_ticks.push_back(Clock::now());
            if (m_slowEvery > 0 && m_ticks.size() % static_cast<std::size_t>(m_slowEvery) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(kSlowTickMilliseconds));
            m_refresh();
        };
        m_timer.setEnabled(false);
        m_started = Clock::now();
        m_timer.setEnabled(true);
    }
    ~TickLog() { m_timer.onTick = m_refresh; }
    TickLog(const TickLog&) = delete;
    TickLog& operator=(const TickLog&) = delete;

    // Every n-th tick holds the loop in its handler.
    void slowEvery(int n) { m_slowEvery = n; }

    Clock::time_point started() const { return m_started; }
    const std::vector<Clock::time_point>& ticks() const { return m_ticks; }
    std::vector<double> intervals() const {
        std::vector<double> result;
        for (std::size_t i = 1; i < m_ticks.size(); ++i)
            result.push_back(milliseconds(m_ticks[i] - m_ticks[i - 1]));
        return result;
    }

  private:
    platform::Timer& m_timer;
    std::function<void()> m_refresh;
    std::vector<Clock::time_point> m_ticks;
    Clock::time_point m_started;
    int m_slowEvery{0};
};

void TickIntervals(benchmark::State& state, bool busy) {
    reported(state, "TickIntervals", [&] {
        LinuxPanelHost host;
        host.showUntilPainted();
        std::vector<double> intervals;
        int busyProcesses = 0;
        for (auto _ : state) {
            std::unique_ptr<BusyCores> load;
            if (busy) {
                load = std::make_unique<BusyCores>();
                busyProcesses = load->count();
                // The load is on before the timer starts.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            TickLog log(host);
            host.x11.runFor(kIntervalSeconds * 1000 + kTickMilliseconds / 2);
            intervals = log.intervals();
        }
        state.counters["median_ms"] = percentile(intervals, 0.5);
        state.counters["median_off_ms"] = std::fabs(percentile(intervals, 0.5) - kTickMilliseconds);
        state.counters["max_ms"] = percentile(intervals, 1.0);
        state.counters["intervals"] = static_cast<double>(intervals.size());
        state.counters["busy_processes"] = busyProcesses;
    });
}

void TicksInAMinute(benchmark::State& state) {
    reported(state, "TicksInAMinute", [&] {
        LinuxPanelHost host;
        host.showUntilPainted();
        long ticks = 0;
        double latest = 0;
        for (auto _ : state) {
            TickLog log(host);
            log.slowEvery(10);
            // Half an interval past the 120th deadline: a tick that is late but not lost still counts.
            host.x11.runFor(kMinuteMilliseconds + kTickMilliseconds / 2);
            ticks = static_cast<long>(log.ticks().size());
            // How late each tick came after the last deadline before it.
            for (Clock::time_point tick : log.ticks()) {
                double since = milliseconds(tick - log.started());
                latest = std::max(latest, std::fmod(since, kTickMilliseconds));
            }
        }
        state.counters["ticks"] = static_cast<double>(ticks);
        state.counters["ticks_off"] =
            static_cast<double>(std::labs(ticks - kMinuteMilliseconds / kTickMilliseconds));
        state.counters["latest_ms"] = latest;
    });
}

} // namespace

BENCHMARK_CAPTURE(TickIntervals, idle, false)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(TickIntervals, busy, true)
    ->Iterations(1)
    ->Repetitions(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(TicksInAMinute)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace linuxbench
