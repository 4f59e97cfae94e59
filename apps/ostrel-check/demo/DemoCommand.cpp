// `ostrel-check demo`: the main job. A host screen with a packaging line plays machine stops and
// calls the component as the panel does; on a display in real windows, otherwise as PNG frames.

#include "backends/x11/LinuxBackend.h"
#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/ControllerOptions.h"
#include "ostrel-check/ControllerPanelHost.h"
#include "ostrel-check/DemoFrame.h"
#include "ostrel-check/DemoFrameFolder.h"
#include "ostrel-check/DemoHost.h"
#include "ostrel-check/DemoHostWindow.h"
#include "ostrel-check/DemoProgressLine.h"
#include "ostrel-check/FileNameEnding.h"
#include "ostrel-check/GifRecorder.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/LinuxScenarioBackend.h"
#include "ostrel-check/PanelSetup.h"
#include "ostrel-check/Subcommand.h"
#include "ostrel-check/WaylandDemoHost.h"

// Before X11, whose macros (Success, None) would rename what CLI11 declares.
#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <stdexcept>

#include <unistd.h>

namespace player {

namespace {

// Everything the command line can set for one demo. The parser writes straight into these members,
// so the initial values are the defaults for options not given.
struct DemoOptions {
    PanelOptions panel;
    // Four stops of kStopCycle, 7000 ms each, make 28 s.
    long seconds{28};
    bool headless{false};
    // Not used when a headless run records a GIF, nor on a display.
    std::string out{"out/demo"};
    std::string record; // FILE.gif; empty: no recording
    bool languageCycle{false};
    bool yes{false}; // frames past kFramesTooLarge are wanted
    bool systemLog{false};
    std::string plc;     // HOST:PORT; empty: the simulated controller
    std::string map;     // empty: the shipped one
    std::string backend; // linux or wayland; empty: wayland where WAYLAND_DISPLAY is set
    HostJournalOptions journal;
};

// Headless, the panel is drawn twice a second.
constexpr int64_t kHeadlessFrameMs = 500;
// On a display the host looks at the window system ten times a second, and records what it shows.
constexpr int64_t kDisplayFrameMs = 100;
// Refused as the command line's usage errors are.
constexpr int kUsageError = 2;
// More PNG frames than this is asked for with --yes.
constexpr double kFramesTooLarge = 1e9;

// Decimal megabytes, as kFramesTooLarge is decimal too: 2500000 bytes give "2.5 MB".
std::string megabytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
    return text;
}

// The demo host with the kit's reports where the person running it looks.
std::unique_ptr<DemoHost> startDemo(const PlayerHost::BackendFactory& makeBackend, const DemoOptions& options,
                                    const ControllerLink& controller, HostJournal& journal,
                                    std::ostream& err) {
    // Shared by the X11 and the headless run, which differ here only in the backend they make.
    // Reports and language cycling are set up before the caller lets any time pass, so the first
    // stop is already covered.
    auto demo = std::make_unique<DemoHost>(makeBackend, options.panel, controller, &journal);
    demo->host().showReports({&err, options.systemLog});
    if (options.languageCycle) demo->cycleLanguageAtEachStop();
    return demo;
}

// Steps the demo from frame to frame and hands each picture either to the GIF recorder or to the
// PNG folder; exactly one of the two exists once the loop starts.
int runHeadless(const DemoOptions& options, const ControllerLink& controller, HostJournal& journal,
                std::ostream& out, std::ostream& err, bool onTerminal) {
    std::unique_ptr<DemoHost> demo = startDemo(
        [](const FaultSwitches& faults) { return std::make_unique<HeadlessScenarioBackend>(faults); },
        options, controller, journal, err);
    const int64_t runMs = options.seconds * 1000;
    // Rounds up, so a last partial interval would still get its frame. 28 s give (28000 + 499) /
    // 500 = 56 frames; whole seconds divide evenly as long as the interval divides 1000.
    const int64_t frameCount = (runMs + kHeadlessFrameMs - 1) / kHeadlessFrameMs;
    // The first picture is taken ahead of the loop because its size is needed for the estimate. By
    // the schedule in DemoController.cpp the stop shows at 0 ms and is updated at 300 ms, so at
    // 500 ms the window is there.
    demo->runUntil(kHeadlessFrameMs);
    auto first = std::make_unique<DemoFrame>(*demo);
    std::unique_ptr<GifRecorder> recorder;
    std::unique_ptr<DemoFrameFolder> folder;
    if (!options.record.empty()) {
        recorder = std::make_unique<GifRecorder>(options.record, demo->screen().width, demo->screen().height);
    } else {
        // The first frame shows a stop with the window: as large as frames come.
        double estimate = static_cast<double>(first->pngBytes()) * static_cast<double>(frameCount);
        // With 100000 bytes a frame, 28 s come to 5.6 MB and pass, while 24 hours make 172800
        // frames, about 17280 MB, and need --yes.
        if (estimate > kFramesTooLarge && !options.yes) {
            err << "ostrel-check demo: " << options.seconds << " s make " << frameCount << " frames of about "
                << megabytes(static_cast<double>(first->pngBytes())) << ", about " << megabytes(estimate)
                << " in " << options.out << ", more than 1 GB. Give --yes to write them, or a shorter "
                << "--seconds, or --record FILE.gif for one small animated GIF.\n";
            return kUsageError;
        }
        // Made only after the size check, because making it removes the frames of an earlier run;
        // a refused run leaves those in place.
        folder = std::make_unique<DemoFrameFolder>(options.out);
        if (folder->removed() > 0)
            out << "demo: removed " << folder->removed() << (folder->removed() == 1 ? " frame" : " frames")
                << " of an earlier run from " << options.out << "\n";
    }
    DemoProgressLine progress(err, onTerminal);
    int frames = 0;
    // Each frame shows the end of its interval: 500, 1000 and so on up to the full length, so the
    // last one is drawn at the moment the run ends.
    for (int64_t at = kHeadlessFrameMs; at <= frameCount * kHeadlessFrameMs; at += kHeadlessFrameMs) {
        // The demo already stands at the first frame's time.
        if (at > kHeadlessFrameMs) demo->runUntil(at);
        // The move leaves first null, so the picture made for the estimate becomes frame 0 and
        // later rounds draw their own. Each frame is freed at the end of its round, which keeps
        // memory flat in long runs.
        std::unique_ptr<DemoFrame> frame = first ? std::move(first) : std::make_unique<DemoFrame>(*demo);
        if (recorder)
            recorder->addFrame(frame->pixels(), static_cast<int>(kHeadlessFrameMs));
        else
            frame->writePng(folder->frameFile(frames));
        // Counted up only after the file name was taken: files are numbered from 0, the progress
        // line from 1.
        progress.show(++frames, at, options.seconds);
    }
    progress.finish();
    out << "demo: " << options.seconds << " s of machine stops at " << options.panel.resolution << " pixels ("
        << options.panel.language << "), ";
    if (recorder) {
        // Finish the file before asking for its count; the number printed is the recorder's own,
        // not the loop's.
        recorder->finish();
        out << "recorded in " << options.record << " (" << recorder->framesWritten() << " frames)\n";
    } else {
        out << frames << " frames written to " << std::filesystem::absolute(options.out).string() << "\n";
    }
    return 0;
}

// Plays in real time on X11. The backend's loop has control, and a host timer does the rest every
// 100 ms: window events, machine, language keys, repainting and recording. Exceptions are left to
// runDemo, which decides between giving up and playing headless.
int runOnDisplay(const DemoOptions& options, const ControllerLink& controller, HostJournal& journal,
                 std::ostream& out, std::ostream& err) {
    std::unique_ptr<DemoHost> demo = startDemo(
        [](const FaultSwitches& faults) {
            return std::make_unique<LinuxScenarioBackend>(faults, rehearsalEnvironment());
        },
        options, controller, journal, err);
    DemoHostWindow host(demo->screen(), err);
    // The cast holds because the factory above makes a LinuxScenarioBackend, whose backend derives
    // from platform::LinuxBackend. With another backend the reference cast would throw
    // std::bad_cast.
    auto& windows = dynamic_cast<platform::LinuxBackend&>(demo->backend().backend());
    // The component's windows belong to the host screen: kept above it, also where it fills the screen.
    windows.setHostWindow(host.window());
    std::unique_ptr<GifRecorder> recorder;
    if (!options.record.empty())
        recorder = std::make_unique<GifRecorder>(options.record, demo->screen().width, demo->screen().height);
    out << "demo: playing " << options.seconds
        << " s of machine stops on the display (l switches the language; close the host window to "
        << "stop early)\n";
    const int64_t end = options.seconds * 1000;
    // A copy of what was last painted. demo->screen() returns a reference to the live state, so
    // without the copy there would be nothing to compare with.
    HostScreenState shown = demo->screen();
    host.paint(shown);
    bool open = true;
    // The host's work runs on the backend's timer, as a panel's does on its UI thread: a message box
    // of the component waits in a loop that runs it too, so the host screen never stands still.
    windows.setHostTimer(static_cast<int>(kDisplayFrameMs), [&] {
        // The timer can fire again after the host window was closed, for example while a message
        // box still waits; nothing may touch the window then.
        if (!open) return;
        DemoHostWindow::Events events = host.handleEvents();
        open = events.open;
        if (!open) return;
        // Capped so that a late tick does not play past the requested length: with 28 s, a tick at
        // 28040 ms acts only up to 28000.
        demo->actUntil(std::min(end, demo->sinceStart()));
        // Every press since the last tick counts, so two quick presses move on two languages. Done
        // before the comparison below, so the new language is painted in the same tick.
        for (int press = 0; press < events.languageKeys; ++press)
            demo->switchLanguage();
        const HostScreenState& now = demo->screen();
        // The clock is compared in whole seconds: going from 4990 to 5010 ms repaints, from 5010
        // to 5110 does not. Anything new that the host screen paints has to be compared here too,
        // or it appears only with the next other change.
        bool changed = now.stoppedStation != shown.stoppedStation || now.arrowX != shown.arrowX ||
                       now.language != shown.language || now.clock / 1000 != shown.clock / 1000 ||
                       now.notice != shown.notice;
        // Open is tested again because actUntil may have waited in a message box, whose loop runs
        // this same callback and may have seen the window close. An exposed window is repainted
        // even when the state is unchanged.
        if (open && (events.exposed || changed)) {
            shown = now;
            host.paint(shown);
        }
        // Added on every tick, changed or not, since each frame stands for 100 ms of the
        // recording; skipping quiet ticks would make the GIF play too fast.
        if (recorder) recorder->addFrame(DemoFrame(*demo).pixels(), static_cast<int>(kDisplayFrameMs));
    });
    // Returns when the host window is closed or the demo has reached its end.
    windows.run([&] { return open && demo->now() < end; });
    // The callback refers to locals of this function, while the backend belongs to demo, which is
    // destroyed after them. It is taken out before they go.
    windows.setHostTimer(0, {});
    if (recorder) {
        recorder->finish();
        out << "demo: recorded in " << options.record << " (" << recorder->framesWritten() << " frames)\n";
    }
    return 0;
}

// Words the failure of a backend chosen with --backend. Whatever is not "wayland" is described as
// X11, which holds because the option accepts just the two names. The status is 1, not a usage
// error: the arguments were valid but the program could not run.
int namedBackendFailed(const std::string& backend, const std::string& why, std::ostream& err) {
    err << "ostrel-check demo: the " << backend << " backend cannot start: " << why << "; start a "
        << (backend == "wayland" ? "Wayland compositor" : "X server") << " first (scripts/with-"
        << (backend == "wayland" ? "wayland" : "x11")
        << ".sh runs a private one), or use --headless for PNG frames\n";
    return 1;
}

// Prepares what each kind of run needs, then picks Wayland, X11 or headless. Controller link and
// journal are created here and lent to the run, so they outlive the demo host. The options come by
// value because the asset folder is filled in below.
int runDemo(DemoOptions options, const CommonOptions& common, std::ostream& out, std::ostream& err) {
    // Outside the try blocks, so a missing folder is reported by runCommandLine as for the other
    // commands.
    options.panel.assets = findAssetFolder(assetSearchFor(common.assets));
    std::unique_ptr<ControllerLink> controller;
    try {
        // Linking and waiting for the first status words come before any window or frame, so a
        // controller that fails here ends the run with status 1 and leaves earlier frames alone.
        // Arabic is passed on as a flag of the served panel.
        controller = linkToController(options.plc, options.map, options.panel.assets,
                                      ServedPanel{options.panel.resolution, options.panel.language == "ar"});
        controller->waitForStatusWords(kFirstAnswerPatience);
    } catch (const std::exception& failure) {
        err << "ostrel-check demo: " << failure.what() << "\n";
        return 1;
    }
    out << "demo: " << controller->description() << std::endl;
    for (const std::string& note : controller->startNotes())
        out << "demo: " << note << "\n";
    controller->tellLinkChanges({&err, options.systemLog});
    HostJournal journal(options.journal, err);
    const char* display = std::getenv("DISPLAY");
    const char* compositor = std::getenv("WAYLAND_DISPLAY");
    // An empty variable counts as unset. Without --backend, WAYLAND_DISPLAY wins even when DISPLAY
    // is set too; "--backend linux" keeps X11 in that case.
    bool onWayland = options.backend == "wayland" || (options.backend.empty() && compositor && *compositor);
    // Headless by itself only when no backend is named and neither variable is set. A named
    // backend is tried even without a display, so that its failure is reported; --headless wins
    // over --backend.
    bool headless = options.headless || (!onWayland && options.backend.empty() && (!display || !*display));
    try {
        if (!headless && options.backend == "linux" && (!display || !*display))
            throw std::runtime_error("DISPLAY is not set, so there is no X display to open");
        // Has to come before the X11 branch, whose condition also holds for Wayland.
        if (!headless && onWayland)
            return runDemoOnWayland(
                {options.panel, options.seconds, options.record, options.languageCycle, options.systemLog},
                *controller, journal, out, err);
        if (!headless) return runOnDisplay(options, *controller, journal, out, err);
    } catch (const std::exception& noDisplay) {
        // A backend the user named is what they asked for: playing another one would hide that it failed.
        if (!options.backend.empty()) return namedBackendFailed(options.backend, noDisplay.what(), err);
        // Goes on to the headless run below, which builds a new DemoHost and starts from the
        // beginning with the same controller link and journal.
        err << "ostrel-check demo: " << noDisplay.what() << "; playing headless instead\n";
    }
    // The progress line is for a person watching the program's own standard error.
    bool onTerminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    // There is nothing further to fall back to, so a failure here ends with status 1.
    try {
        return runHeadless(options, *controller, journal, out, err, onTerminal);
    } catch (const std::exception& failure) {
        err << "ostrel-check demo: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace

Subcommand addDemoCommand(CLI::App& app, const CommonOptions& common) {
    // Shared because the parser writes to it after this function has returned; the closure keeps
    // it alive until the command runs.
    auto options = std::make_shared<DemoOptions>();
    CLI::App* command = app.add_subcommand(
        "demo", "The demo host: a packaging line whose stations stop one after another on both sides and\n"
                "heights of the screen; a simulated controller publishes the status words and the host\n"
                "calls ShowMe, Werte and CloseMe as the panel does");
    addPanelOptions(*command, options->panel);
    // The upper limit is one day, 86400 s or 86400000 ms, which still fits a 32-bit long when the
    // runs multiply by 1000.
    command->add_option("--seconds", options->seconds, "how long to play; 28 is one round of four stops")
        ->check(CLI::Range(1L, 24L * 3600L))
        ->capture_default_str();
    command->add_flag("--headless", options->headless,
                      "draw PNG frames of the whole screen (host and window) instead of opening\n"
                      "windows; the default when there is no DISPLAY");
    command
        ->add_option("--out", options->out,
                     "the folder for the frames; the frames of an earlier run in it are removed first")
        ->type_name("DIR")
        ->capture_default_str();
    // The ending is checked during the parse, so a wrong name is a usage error before anything is
    // started.
    command
        ->add_option("--record", options->record,
                     "write the whole run as one animated GIF at the pace the frames are drawn\n"
                     "(headless: instead of the PNG frames)")
        ->type_name("FILE.gif")
        ->check(fileNameEnding(".gif", "the recording is written as GIF"));
    command->add_flag("--yes", options->yes, "write the PNG frames even when they take more than 1 GB");
    command->add_flag("--lang-cycle", options->languageCycle,
                      "show each stop after the first in the next language (de, en, ar, de ...);\n"
                      "on a display the key l switches it at any time");
    command->add_flag("--syslog", options->systemLog,
                      "write the component's failure reports to the system log too, not only to\n"
                      "standard error");
    addControllerOptions(*command, options->plc, options->map,
                         "read the status words from this controller instead of starting the simulated one");
    // An option not given is not checked, so the empty default remains and means automatic choice.
    // The comparisons in runDemo rely on exactly these two spellings.
    command
        ->add_option("--backend", options->backend,
                     "the window system: linux (X11, DISPLAY) or wayland (WAYLAND_DISPLAY); the default\n"
                     "is wayland where WAYLAND_DISPLAY is set")
        ->check(CLI::IsMember({"linux", "wayland"}));
    addHostJournalOptions(*command, options->journal);
    // The common options are held by reference and read only when the command runs, by which time
    // --assets has been parsed; the caller's object must still exist then.
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                return runDemo(*options, common, out, err);
            }};
}

} // namespace player
