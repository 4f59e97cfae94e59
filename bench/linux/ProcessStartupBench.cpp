// Start-up as a whole process on the Linux backend: a program that shows the component's window
// for a stop and ends at its first presented frame, against a bare window program that draws the
// same eleven texts and sixteen pictures with cairo and pango and ends at its first frame. Each is
// started as a child process, in pairs that alternate which goes first; wall time runs from the
// start to the child's end, client CPU is the child's own (wait4's rusage: user and system).
// Cold: each program's first run, with an empty XDG_CACHE_HOME of its own. Warm: the median of
// the runs that follow.

#include "LinuxPanelHost.h"
#include "PanelSceneFile.h"
#include "PanelSceneOf.h"
#include "Reported.h"
#include "StartupBench.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace linuxbench {

namespace {

constexpr int kWarmPairs = 15;

// The warm runs' client CPU, pair by pair, for the paired figure.
std::vector<double> g_windowCpuMs;
std::vector<double> g_bareCpuMs;

struct Run {
    double wallMs;
    double cpuMs;
};

struct Program {
    std::vector<std::string> command;
    std::string cacheHome;
    Run cold{};
    std::vector<Run> warm;
};

Run runChild(const Program& program) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!std::string_view(*entry).starts_with("XDG_CACHE_HOME=")) environment.emplace_back(*entry);
    environment.push_back("XDG_CACHE_HOME=" + program.cacheHome);
    auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& text : strings)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<std::string> command = program.command;
    std::vector<char*> argv = pointers(command);
    std::vector<char*> envp = pointers(environment);

    auto started = std::chrono::steady_clock::now();
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + command[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) throw std::runtime_error("lost the child " + command[0]);
    std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - started;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(command[0] + " failed");
    auto ms = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
    };
    // As long as the host's settle: the window manager lets go of the window meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return {wall.count(), ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double warmMedian(const Program& program, double Run::*figure) {
    std::vector<double> values;
    for (const Run& run : program.warm)
        values.push_back(run.*figure);
    return median(values);
}

// The window the component shows for that stop, as the bare program is to draw it.
PanelScene stopScene() {
    LinuxPanelHost host;
    host.setWords(16, 16);
    host.showUntilPainted();
    PanelScene scene = panelSceneOf(host.window(), host.x11.scale());
    host.closeMe();
    host.unloadLibrary();
    host.settle();
    return scene;
}

struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-startup.XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void ProcessStartUp(benchmark::State& state) {
    reported(state, "ProcessStartUp", [&] {
        Folder folder;
        const std::string sceneFile = (folder.path / "panel.scene").string();
        writePanelScene(stopScene(), sceneFile);
        Program window{{OSTREL_STARTUP_WINDOW}, (folder.path / "window-cache").string(), {}, {}};
        Program bare{{OSTREL_STARTUP_BARE, sceneFile}, (folder.path / "bare-cache").string(), {}, {}};
        std::filesystem::create_directory(window.cacheHome);
        std::filesystem::create_directory(bare.cacheHome);
        for (auto _ : state) {
            window.cold = runChild(window);
            bare.cold = runChild(bare);
            for (int pair = 0; pair < kWarmPairs; ++pair) {
                Program& first = pair % 2 ? window : bare;
                Program& second = pair % 2 ? bare : window;
                first.warm.push_back(runChild(first));
                second.warm.push_back(runChild(second));
            }
        }
        state.counters["window_cold_wall_ms"] = window.cold.wallMs;
        state.counters["window_cold_cpu_ms"] = window.cold.cpuMs;
        state.counters["bare_cold_wall_ms"] = bare.cold.wallMs;
        state.counters["bare_cold_cpu_ms"] = bare.cold.cpuMs;
        state.counters["window_warm_wall_ms"] = warmMedian(window, &Run::wallMs);
        state.counters["window_warm_cpu_ms"] = warmMedian(window, &Run::cpuMs);
        state.counters["bare_warm_wall_ms"] = warmMedian(bare, &Run::wallMs);
        state.counters["bare_warm_cpu_ms"] = warmMedian(bare, &Run::cpuMs);
        for (size_t pair = 0; pair < window.warm.size() && pair < bare.warm.size(); ++pair) {
            g_windowCpuMs.push_back(window.warm[pair].cpuMs);
            g_bareCpuMs.push_back(bare.warm[pair].cpuMs);
        }
    });
}

} // namespace

bench::Paired processStartupCpuAgainstBareProgram() {
    if (g_windowCpuMs.empty()) throw std::runtime_error("ProcessStartUp did not run");
    std::vector<double> window;
    std::vector<double> bare;
    for (size_t pair = 0; pair < g_windowCpuMs.size(); ++pair) {
        window.push_back(g_windowCpuMs[pair] / 1000);
        bare.push_back(g_bareCpuMs[pair] / 1000);
    }
    return bench::pairedOf(window, bare);
}

BENCHMARK(ProcessStartUp)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace linuxbench
