// A lamp change on the Linux backend repaints only that lamp: one lamp's new picture painted and
// shown against the whole window painted anew and shown, on a shown stop-diagnosis window.

#include "FigureTable.h"
#include "LinuxPanelHost.h"
#include "Reported.h"

#include "platform/toolkit/Image.h"

#include <benchmark/benchmark.h>

#include <string>

namespace linuxbench {

namespace {

std::string lampFile(bool lit) {
    return std::string(OSTREL_ASSETS_DIR) + "/Standard/OstrelHeader/OstrelHeader_Check_" +
           (lit ? "1_" : "0_") + "1280.gif";
}

// The window shown with every lamp dark, and no tick in the way of the measurement.
void showQuietPanel(LinuxPanelHost& host) {
    host.showUntilPainted();
    host.timer().setEnabled(false);
    host.settle();
}

void LampChange(benchmark::State& state) {
    reported(state, "LampChange", [&] {
        LinuxPanelHost host;
        showQuietPanel(host);
        platform::Image& lamp = host.window().controlAs<platform::Image>("Aktuell", 3);
        platform::PictureRef lit = host.x11.loadPicture(lampFile(true));
        platform::PictureRef dark = host.x11.loadPicture(lampFile(false));
        bool on = false;
        const long paintedBefore = host.peer().paintedPixels();
        for (auto _ : state) {
            on = !on;
            lamp.setPicture(on ? lit : dark);
            host.x11.processPending();
        }
        state.counters["pixels"] =
            benchmark::Counter(static_cast<double>(host.peer().paintedPixels() - paintedBefore),
                               benchmark::Counter::kAvgIterations);
    });
}

void WholeWindowRepaint(benchmark::State& state) {
    reported(state, "WholeWindowRepaint", [&] {
        LinuxPanelHost host;
        showQuietPanel(host);
        const long paintedBefore = host.peer().paintedPixels();
        for (auto _ : state) {
            // As when the border style changes: the whole picture is drawn again. (An exposure
            // only shows the back buffer again.)
            host.peer().geometryChanged();
            host.x11.processPending();
        }
        state.counters["pixels"] =
            benchmark::Counter(static_cast<double>(host.peer().paintedPixels() - paintedBefore),
                               benchmark::Counter::kAvgIterations);
    });
}

} // namespace

BENCHMARK(LampChange)->Apply(bench::repeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeWindowRepaint)->Apply(bench::repeated)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace linuxbench
