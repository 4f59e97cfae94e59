// The Wayland backend's figures against a bare Wayland client of our own, side by side on one
// private headless Weston, in interleaved runs (component, floor, component, ...); each ratio is the
// median of the runs' ratios. Prints "figure | value | bound | holds"; exits 1 when one does not hold.

#include "BareWaylandClient.h"
#include "PanelHost.h"
#include "PanelSceneOf.h"

#include "backends/wayland/WaylandBackend.h"
#include "ostrel-check/WaylandPanelLoop.h"
#include "ostrel-check/WaylandPanelSurface.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

namespace waylandbench {

namespace {

constexpr int kIdleMilliseconds = 10000;
// Odd, like the number of start pairs, so the median is the value of a real pair.
constexpr int kIdlePairs = 3;
constexpr int kStartPairs = 9;

// Not owned. run() sets it before the first Host is made, because Screen's members use it as they
// are initialised.
player::WaylandPanelSurface* sharedPanel = nullptr;

// The component's window a subsurface of the one panel surface that every run shares.
struct Screen {
    platform::Backend& heldBackend() { return wayland; }

    // Must stay above the loop, which is built from this backend's loop source and is destroyed
    // before it.
    platform::WaylandBackend wayland{sharedPanel->display(), sharedPanel->surface()};
    // The panel's loop, as a host runs the backend: its own queue and the backend's on one poll.
    player::WaylandPanelLoop loop{sharedPanel->display(), wayland.loopSource()};
};

struct Host : PanelHost<Screen> {
    Host() { setWords(0, 0); }
    void show() {
        call("ShowMe", 900, 700);
        wayland.processPending();
    }
};

struct Usage {
    long wakeUps;
    double cpuMilliseconds;
};

// Counts the whole process, all threads included. A wake-up is taken to be a voluntary context
// switch: the process gave up the processor to wait.
Usage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    };
    return {usage.ru_nvcsw, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// Takes a copy because it sorts. The list must not be empty; of nine values it returns the fifth.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

struct Figures {
    std::vector<double> wakeUps, cpuRatio, cpuComponent, cpuBare, startRatio, startComponent, startBare;
};

// Each pair runs the component and then the floor, both with a second to settle and the same idle
// time, so a slow spell of the machine tends to touch both sides of a ratio.
void measureIdle(Figures& figures, const linuxbench::PanelScene& scene, BareWaylandClient& bare) {
    for (int pair = 0; pair < kIdlePairs; ++pair) {
        Host host;
        host.show();
        host.loop.runFor(1000); // settled, as the floor's is
        Usage before = usageNow();
        host.loop.runFor(kIdleMilliseconds);
        Usage after = usageNow();
        double componentCpu = after.cpuMilliseconds - before.cpuMilliseconds;
        // Per second: 20 wake-ups in 10 seconds give 2.0, which is what a 500 ms timer alone
        // costs.
        figures.wakeUps.push_back(static_cast<double>(after.wakeUps - before.wakeUps) * 1000.0 /
                                  kIdleMilliseconds);

        bare.showScene(scene);
        bare.idle(1000);
        before = usageNow();
        bare.idle(kIdleMilliseconds);
        after = usageNow();
        bare.removeScene();
        double bareCpu = after.cpuMilliseconds - before.cpuMilliseconds;
        // Scaled to a minute: 5 ms of CPU in the 10 seconds measured are shown as 30 ms.
        figures.cpuComponent.push_back(componentCpu * 60000.0 / kIdleMilliseconds);
        figures.cpuBare.push_back(bareCpu * 60000.0 / kIdleMilliseconds);
        // The lower limit keeps the division defined when the floor used no measurable CPU time.
        figures.cpuRatio.push_back(componentCpu / std::max(bareCpu, 0.001));
    }
}

void measureStart(Figures& figures, const linuxbench::PanelScene& scene, BareWaylandClient& bare) {
    using Clock = std::chrono::steady_clock;
    for (int pair = 0; pair < kStartPairs; ++pair) {
        Clock::time_point start = Clock::now();
        double component = 0;
        {
            Host host;
            host.show();
            // Read before the block closes, so making the host and its backend is timed but taking
            // them down is not.
            component = seconds(Clock::now() - start);
        }
        // Falls between the two timings: the component's is already taken, and the clock is
        // started again below.
        sharedPanel->paint([](cairo_t* cr) {
            cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
            cairo_paint(cr);
        });
        start = Clock::now();
        bare.showScene(scene);
        double floor = seconds(Clock::now() - start);
        bare.removeScene();
        figures.startComponent.push_back(component * 1000);
        figures.startBare.push_back(floor * 1000);
        // Divided pair by pair, and the median taken later: 12 ms against 10 ms is 1.2, whatever
        // the other pairs took.
        figures.startRatio.push_back(component / floor);
    }
}

// Judges the value itself, while the text shown may carry the two sides of the ratio as well.
bool line(const char* figure, double value, const char* shown, double bound) {
    bool holds = value <= bound;
    std::printf("%s | %s | %g | %s\n", figure, shown, bound, holds ? "yes" : "NO");
    return holds;
}

} // namespace

int run() {
    player::WaylandPanelSurface panel(1280, 1024, "bench");
    sharedPanel = &panel;
    panel.paint([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
    });
    // Outlives the host it is taken from, since both measurements draw it on the bare client.
    linuxbench::PanelScene scene;
    {
        // Once for the scene; the texts are laid out on the way, warm for both sides.
        Host host;
        host.show();
        scene = linuxbench::panelSceneOf(host.window(), host.wayland.scale());
    }
    BareWaylandClient bare;
    // A first showing that is not timed, so the floor does not pay for its first use in the
    // measured pairs.
    bare.showScene(scene);
    bare.removeScene();

    Figures figures;
    measureStart(figures, scene, bare);
    measureIdle(figures, scene, bare);

    char text[256];
    bool all = true;
    std::printf("\nfigure | value | bound | holds\n");
    std::snprintf(text, sizeof text, "%.2f", median(figures.wakeUps));
    // With &= each line is still printed after an earlier one has failed.
    all &= line("Wayland: wake-ups a second, window shown, nothing changing", median(figures.wakeUps), text,
                2.2);
    std::snprintf(text, sizeof text, "%.2f (%.1f ms against %.1f ms)", median(figures.cpuRatio),
                  median(figures.cpuComponent), median(figures.cpuBare));
    all &= line(
        "Wayland: CPU per idle minute / a bare Wayland client drawn once with a 500 ms timer on a poll() "
        "loop (median of 3 interleaved pairs)",
        median(figures.cpuRatio), text, 1.5);
    std::snprintf(text, sizeof text, "%.2f (%.2f ms against %.2f ms)", median(figures.startRatio),
                  median(figures.startComponent), median(figures.startBare));
    all &=
        line("Wayland: time to the first frame (backend made, ShowMe, buffer with the compositor) / the bare "
             "client's subsurface drawn and committed (median of 9 interleaved pairs)",
             median(figures.startRatio), text, 1.5);
    std::printf("\n");
    return all ? 0 : 1;
}

} // namespace waylandbench

int main() {
    try {
        return waylandbench::run();
    } catch (const std::exception& failure) {
        // A run that could not be measured exits with 1, just like a bound that does not hold.
        std::fprintf(stderr, "bench_wayland: %s\n", failure.what());
        return 1;
    }
}
