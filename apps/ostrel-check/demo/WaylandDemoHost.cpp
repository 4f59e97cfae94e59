/*
 * Plays the demo on a Wayland compositor until its time is up, the connection ends or the window
 * is asked to close. The demo owns the backend, and a raw pointer to it gives access to the
 * connection and the panel's surface. Each round runs the demo for 100 ms, applies language keys,
 * repaints if the visible state changed and adds a frame when recording. The painter reads a local
 * copy of the screen state, which is refreshed only just before a repaint.
 */
#include "ostrel-check/WaylandDemoHost.h"

#include "ostrel-check/DemoFrame.h"
#include "ostrel-check/DemoHost.h"
#include "ostrel-check/GifRecorder.h"
#include "ostrel-check/HostScreenPainter.h"
#include "ostrel-check/WaylandScenarioBackend.h"

#include "platform/runtime/Dispatchable.h"
#include "platform/services/Host.h"

#include <algorithm>
#include <array>
#include <memory>
#include <ostream>

namespace player {

namespace {

// The host looks at the compositor's news ten times a second, and records what it shows.
constexpr int64_t kFrameMs = 100;

} // namespace

int runDemoOnWayland(const WaylandDemoOptions& options, const ControllerLink& controller,
                     HostJournal& journal, std::ostream& out, std::ostream& err) {
    WaylandScenarioBackend* wayland = nullptr;
    int width = options.panel.resolution;
    int height = panelHeight(options.panel.resolution);
    DemoHost demo(
        [&](const FaultSwitches& faults) {
            // The backend is built inside the host's factory, so the raw pointer is kept before
            // ownership passes on. It is valid only as long as demo lives.
            auto backend =
                std::make_unique<WaylandScenarioBackend>(faults, rehearsalEnvironment(), width, height);
            wayland = backend.get();
            return backend;
        },
        options.panel, controller, &journal);
    demo.host().showReports({&err, options.systemLog});
    if (options.languageCycle) demo.cycleLanguageAtEachStop();
    // What no caller hears of (the compositor gone, the host's surface gone) is reported through the
    // kit's error-message service, as the component's own failures are; it has no platform number.
    PlayerHost& host = demo.host();
    // The service is created anew for each failure, and the host is captured by reference, which
    // holds because it lives in demo.
    wayland->wayland().onFailure = [&host](const std::string& what) {
        std::shared_ptr<platform::Dispatchable> service =
            host.registry().create(platform::progid::kErrorMessages);
        std::array<platform::Variant, 5> report{platform::Variant(0.0), platform::Variant(what),
                                                platform::Variant(std::string("ostrel wayland backend")),
                                                platform::Variant(std::string("WaylandBackend")),
                                                platform::Variant(int16_t(-1))};
        platform::callByName(*service, "ErrMessage", report);
    };
    WaylandPanelSurface& screen = wayland->screen();
    // In logical pixels, the panel's: an output of 1280 x 1024 at scale 2 holds 640 x 512 of them.
    const platform::OutputMetrics& output = wayland->wayland().output();
    // An output size of 0 counts as unknown, and the surface's own size is used. For a 1280 wide
    // panel on an output of logical width 640, min gives 640 and the warning below appears, but
    // the demo still runs.
    int shownWidth =
        output.logicalWidth() > 0 ? std::min(screen.width(), output.logicalWidth()) : screen.width();
    int shownHeight =
        output.logicalHeight() > 0 ? std::min(screen.height(), output.logicalHeight()) : screen.height();
    if (shownWidth < width || shownHeight < height)
        err << "ostrel-check demo: the compositor's screen (" << shownWidth << " x " << shownHeight
            << ") is smaller than the panel (" << width << " x " << height
            << "); the window may stand off it\n";

    std::unique_ptr<GifRecorder> recorder;
    if (!options.record.empty())
        recorder = std::make_unique<GifRecorder>(options.record, demo.screen().width, demo.screen().height);
    out << "demo: playing " << options.seconds
        << " s of machine stops on the Wayland compositor (l switches the language)\n";
    HostScreenState shown = demo.screen();
    // Captures shown by reference, so shown must be updated before each call.
    auto paint = [&] { screen.paint([&](cairo_t* cr) { paintHostScreen(cr, shown); }); };
    paint();
    while (demo.now() < options.seconds * 1000 && wayland->wayland().connected() && !screen.closeAsked()) {
        demo.runUntil(demo.now() + kFrameMs);
        // One switch for each key press since the last round, so two quick presses move two
        // languages on.
        for (int press = screen.takeLanguageKeys(); press > 0; --press)
            demo.switchLanguage();
        const HostScreenState& now = demo.screen();
        // The clock counts only in whole seconds: 1900 to 2000 ms repaints, 2000 to 2100 ms does
        // not.
        bool changed = now.stoppedStation != shown.stoppedStation || now.arrowX != shown.arrowX ||
                       now.language != shown.language || now.clock / 1000 != shown.clock / 1000;
        // The connection may have ended during runUntil, after the loop condition was tested.
        if (changed && wayland->wayland().connected()) {
            shown = now;
            paint();
        }
        // Added even when nothing was repainted, so that the recording keeps the demo's pace at
        // ten frames a second.
        if (recorder) recorder->addFrame(DemoFrame(demo).pixels(), static_cast<int>(kFrameMs));
    }
    if (recorder) {
        // Finished before the connection is judged, so a lost compositor still leaves a completed
        // recording.
        recorder->finish();
        out << "demo: recorded in " << options.record << " (" << recorder->framesWritten() << " frames)\n";
    }
    if (!wayland->wayland().connected()) {
        err << "ostrel-check demo: the compositor ended the connection before the demo's end\n";
        return 1;
    }
    return 0;
}

} // namespace player
