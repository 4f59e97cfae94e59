// The Linux backend's figures: a lamp change against a whole-window repaint, the window's start-up
// against a bare window drawn by hand, and the timer's ticks. Needs an X display with a window
// manager: scripts/with-x11.sh gives both.

#include "FigureTable.h"
#include "IdleBench.h"
#include "RepaintBench.h"
#include "StartupBench.h"
#include "WindowWait.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

// The whole-process start-up in absolute milliseconds, for comparison: cold is each program's first
// run with an empty XDG_CACHE_HOME of its own, warm the median of the paired runs after it.
bench::FigureRule processFigure(const std::string& what, const std::string& counter) {
    // NaN stands where the other counter rules pass a number, as in the last rule of main. It
    // compares false with < and >, so no such test against it can hold. The eight rows made here
    // differ only in their label and counter; all of them read ProcessStartUp.
    return bench::counterRule("linux, whole process: " + what, "ProcessStartUp", counter, std::nan(""));
}

} // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr,
                     "%s needs an X display with a window manager; run it as scripts/with-x11.sh %s\n",
                     argv[0], argv[0]);
        return 2;
    }
    try {
        linuxbench::waitForWindowManager();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", argv[0], failure.what());
        return 2;
    }
    return bench::runFigures(
        argc, argv,
        {
            bench::pairedRule(
                "linux: lamp change / bare client: the same 1225 pixels by XShmPutImage + XSync",
                linuxbench::lampChangeAgainstBareCopy, 1.5),
            bench::comparisonRule("linux: lamp change / whole-window repaint", "LampChange",
                                  "WholeWindowRepaint"),
            // For comparison: both sides wait on the window manager's map and first Expose, whose
            // time the machine's load sets (the pairs spread from 0.6 to 1.6 at a load of 10); the
            // client's own share is the CPU figure below.
            bench::pairedRule("linux: warm start-up, wall time / bare X11 window drawn by cairo and pango",
                              linuxbench::startupWallAgainstBareWindow, std::nan(""), true),
            bench::pairedRule(
                "linux: client CPU per warm start-up / bare X11 window drawn by cairo and pango",
                linuxbench::startupCpuAgainstBareWindow, 1.5, true),
            bench::millisecondsRule("linux: warm start-up, ms of wall time", "ComponentStartUp", false),
            bench::millisecondsRule("linux: warm start-up, ms of client CPU", "ComponentStartUp", true),
            bench::millisecondsRule("linux: bare window, ms of wall time", "BareWindowFloor", false),
            bench::millisecondsRule("linux: bare window, ms of client CPU", "BareWindowFloor", true),
            bench::pairedRule("linux, whole process: client CPU per warm start-up / bare window program's",
                              linuxbench::processStartupCpuAgainstBareProgram, 1.5, true),
            processFigure("component's window, warm (median of 15), ms of wall time", "window_warm_wall_ms"),
            processFigure("component's window, warm (median of 15), ms of client CPU", "window_warm_cpu_ms"),
            processFigure("component's window, cold (first run), ms of wall time", "window_cold_wall_ms"),
            processFigure("component's window, cold (first run), ms of client CPU", "window_cold_cpu_ms"),
            processFigure("bare window program, warm, ms of wall time", "bare_warm_wall_ms"),
            processFigure("bare window program, warm, ms of client CPU", "bare_warm_cpu_ms"),
            processFigure("bare window program, cold, ms of wall time", "bare_cold_wall_ms"),
            processFigure("bare window program, cold, ms of client CPU", "bare_cold_cpu_ms"),
            bench::counterRule("linux: timer 500 ms, idle: |median interval - 500|, ms", "TickIntervals/idle",
                               "median_off_ms", 5),
            bench::counterRule("linux: timer 500 ms, idle: longest of 39 intervals, ms", "TickIntervals/idle",
                               "max_ms", 550),
            bench::counterRule("linux: timer 500 ms, cores busy: |median - 500|, ms", "TickIntervals/busy",
                               "median_off_ms", 5),
            bench::counterRule("linux: timer 500 ms, cores busy: longest of 39 intervals, ms",
                               "TickIntervals/busy", "max_ms", 550),
            bench::counterRule("linux: ticks in a real minute, slow ticks: |n - 120|", "TicksInAMinute",
                               "ticks_off", 1),
            bench::counterRule("linux: wake-ups a second, window shown, nothing changing", "IdleWindow",
                               "wake_ups_per_s", 2.2),
            bench::pairedRule("linux: CPU per idle minute, window shown / bare window with a 500 ms timer, "
                              "side by side (ms per minute)",
                              linuxbench::idleCpuSideBySide, 1.5, true),
            bench::counterRule("linux: CPU ms per idle minute, window shown (absolute)", "IdleWindow",
                               "cpu_ms_per_min", std::nan("")),
        });
}
