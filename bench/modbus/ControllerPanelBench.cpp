// A panel host on the Linux backend fed over Modbus, side by side with the same host fed from
// memory and a bare libmodbus loop at the same poll period: CPU per idle minute and wake-ups with
// the window shown and after it closed, in interleaved rounds (the least work for the same window over
// Modbus is the window's own idle work plus one read of the two registers a period, nothing between),
// and the latency from a register write on a loopback server to the lamp's pixels on the screen. The
// Modbus host never says the window opens: the service learns it from the window's reads. Needs an X display
// (scripts/with-x11.sh).

#include "FigureTable.h"
#include "LinuxPanelHost.h"
#include "PairedRatio.h"
#include "PhaseSeed.h"

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusVariableService.h"
#include "plant/controller/PanelVariableService.h"

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kIdleSeconds = 10;
constexpr int kLatencySamples = 40;
const std::string kMap = std::string(OSTREL_ASSETS_DIR) + "/plc/packaging-line.json";

struct Usage {
    long wakeUps;
    double cpuMs;
};

Usage usageNow() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    // Both figures are totals for the whole process since it started, all threads included, so
    // they mean something only as a difference of two calls. Voluntary context switches stand for
    // wake-ups: a thread adds one when it blocks.
    return {usage.ru_nvcsw, ms(usage.ru_utime) + ms(usage.ru_stime)};
}

// The controller in a child process, so that its work is not counted here.
struct ChildServer {
    ChildServer() {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("no pipe for the child server");
        child = fork();
        if (child == 0) {
            platform::ModbusServer server(4);
            uint16_t served = server.port();
            // The port goes through the pipe only once the server exists, so the parent's blocking
            // read also serves as the wait for its start.
            [[maybe_unused]] auto written = write(ends[1], &served, sizeof served);
            pause();
            _exit(0);
        }
        // The parent drops its write end before reading. Otherwise a child that died without
        // writing would leave the read blocked forever instead of returning 0 bytes and reaching
        // the throw below.
        close(ends[1]);
        if (read(ends[0], &port, sizeof port) != sizeof port)
            throw std::runtime_error("the child server did not start");
        close(ends[0]);
    }
    ~ChildServer() {
        kill(child, SIGKILL);
        // Reaps the killed child, which would otherwise stay as a zombie while the bench runs on.
        waitpid(child, nullptr, 0);
    }
    pid_t child{-1};
    uint16_t port{0};
};

// The host of bench/linux, its variables from a controller where the map names them.
class ModbusPanelHost : public linuxbench::LinuxPanelHost {
  public:
    explicit ModbusPanelHost(uint16_t port)
        : controller(std::make_shared<platform::ModbusVariableService>(platform::ModbusMap::load(kMap),
                                                                       "127.0.0.1", port)) {
        loadLibrary(); // anew: the first one was made before the controller was there
    }
    std::shared_ptr<platform::VariableService> variableService() override {
        if (!controller) return linuxbench::LinuxPanelHost::variableService();
        return std::make_shared<platform::PanelVariableService>(controller, kit.variables());
    }
    void show() {
        showUntilPainted();
        settle();
    }
    std::shared_ptr<platform::ModbusVariableService> controller;
};

struct Round {
    Usage memory, modbus;
    Usage memoryHidden, modbusHidden;
    double bareCpuMs;
};

Usage idle(linuxbench::LinuxPanelHost& host) {
    const Usage before = usageNow();
    // The host's event loop has to run during the measurement, since a plain sleep would leave out
    // the panel's own idle work. The argument is in milliseconds: 10 s gives 10000.
    host.x11.runFor(kIdleSeconds * 1000);
    const Usage after = usageNow();
    return {after.wakeUps - before.wakeUps, after.cpuMs - before.cpuMs};
}

// A bare libmodbus client reading the two words at the map's period.
double bareLoopCpuMs(uint16_t port) {
    modbus_t* client = modbus_new_tcp("127.0.0.1", port);
    modbus_set_slave(client, 1);
    if (modbus_connect(client) != 0) throw std::runtime_error("the bare loop cannot connect");
    const platform::ModbusMap map = platform::ModbusMap::load(kMap);
    // Taken after connecting and loading the map, and read again before the close, so only the
    // polling itself is counted.
    const Usage before = usageNow();
    auto next = Clock::now();
    const auto end = next + std::chrono::seconds(kIdleSeconds);
    uint16_t words[2];
    while (next < end) {
        modbus_read_registers(client, 2, 2, words);
        // The next read is scheduled from the previous due time and not from now, so the duration
        // of a read does not stretch the period. With a period of 500 ms, for example, the 10 s
        // would hold 20 reads, at 0, 500 and so on up to 9500 ms.
        next += map.settings().poll;
        std::this_thread::sleep_until(next);
    }
    const double spent = usageNow().cpuMs - before.cpuMs;
    modbus_close(client);
    modbus_free(client);
    return spent;
}

// Rounds are added here and not cleared between runs of the benchmark, so it is registered with
// one iteration and one repetition.
std::vector<Round> g_rounds;

void IdleSideBySide(benchmark::State& state) {
    for (auto _ : state) {
        ChildServer server;
        for (int round = 0; round < kRounds; ++round) {
            Round r{};
            {
                linuxbench::LinuxPanelHost memory;
                memory.showUntilPainted();
                memory.settle();
                r.memory = idle(memory);
                memory.closeMe();
                r.memoryHidden = idle(memory);
            }
            {
                ModbusPanelHost modbus(server.port);
                modbus.show();
                r.modbus = idle(modbus);
                modbus.closeMe();
                r.modbusHidden = idle(modbus);
            }
            r.bareCpuMs = bareLoopCpuMs(server.port);
            g_rounds.push_back(r);
        }
    }
    std::vector<double> ratios, wakeUps, memoryWakeUps, hiddenWakeUps, memoryHiddenWakeUps;
    for (const Round& r : g_rounds) {
        ratios.push_back(r.modbus.cpuMs / (r.memory.cpuMs + r.bareCpuMs));
        wakeUps.push_back(static_cast<double>(r.modbus.wakeUps) / kIdleSeconds);
        memoryWakeUps.push_back(static_cast<double>(r.memory.wakeUps) / kIdleSeconds);
        hiddenWakeUps.push_back(static_cast<double>(r.modbusHidden.wakeUps) / kIdleSeconds);
        memoryHiddenWakeUps.push_back(static_cast<double>(r.memoryHidden.wakeUps) / kIdleSeconds);
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["cpu_ratio"] = median(ratios);
    state.counters["wake_ups_per_s"] = median(wakeUps);
    state.counters["memory_wake_ups_per_s"] = median(memoryWakeUps);
    state.counters["hidden_wake_ups_per_s"] = median(hiddenWakeUps);
    state.counters["memory_hidden_wake_ups_per_s"] = median(memoryHiddenWakeUps);
    std::vector<double> modbusMs, memoryMs, bareMs;
    for (const Round& r : g_rounds) {
        modbusMs.push_back(r.modbus.cpuMs * 60 / kIdleSeconds);
        memoryMs.push_back(r.memory.cpuMs * 60 / kIdleSeconds);
        bareMs.push_back(r.bareCpuMs * 60 / kIdleSeconds);
    }
    state.counters["modbus_cpu_ms_per_min"] = median(modbusMs);
    state.counters["memory_cpu_ms_per_min"] = median(memoryMs);
    state.counters["bare_cpu_ms_per_min"] = median(bareMs);
}

// The window's pixels as the X server has them.
std::vector<uint32_t> windowPixels(Display* display, Window window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    std::vector<uint32_t> pixels;
    // Without an image the result is empty. Otherwise it holds width times height values, row by
    // row, so two captures can be compared with a plain vector comparison.
    if (!image) return pixels;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)));
    XDestroyImage(image);
    return pixels;
}

// A write lands at a random moment of the tick's period. The poll comes just before each tick, so
// the lamp is on the screen at the first tick after the write, unless the write falls between that
// poll and its tick: counted are the ticks from the write to the lamp's pixels, and the time from
// the tick that showed it to the pixels.
void WriteToLamp(benchmark::State& state) {
    std::vector<double> latencies;
    std::vector<double> ticksUntilShown;
    std::vector<double> paintMs;
    for (auto _ : state) {
        platform::ModbusServer server(4);
        ModbusPanelHost host(server.port());
        host.show();
        std::vector<Clock::time_point> ticks;
        platform::Timer& timer = host.timer();
        const std::function<void()> refresh = timer.onTick;
        timer.onTick = [&ticks, refresh] {
            ticks.push_back(Clock::now());
            refresh();
        };
        Display* display = host.x11.display();
        const auto window = static_cast<Window>(host.peer().handle());
        std::mt19937 random(bench::phaseSeed("write to lamp"));
        std::uniform_int_distribution<int> phase(0, 499);
        for (int sample = 0; sample < kLatencySamples; ++sample) {
            host.x11.runFor(phase(random));
            const std::vector<uint32_t> before = windowPixels(display, window);
            const auto written = Clock::now();
            server.write(2, static_cast<uint16_t>(sample % 2 == 0 ? 1 : 0));
            auto shown = written;
            while (Clock::now() - written < 2s) {
                host.x11.runFor(2);
                shown = Clock::now();
                if (windowPixels(display, window) != before) break;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(shown - written).count());
            const auto firstAfter = std::upper_bound(ticks.begin(), ticks.end(), written);
            const auto lastBefore = std::upper_bound(ticks.begin(), ticks.end(), shown);
            ticksUntilShown.push_back(static_cast<double>(lastBefore - firstAfter));
            if (lastBefore != ticks.begin())
                paintMs.push_back(
                    std::chrono::duration<double, std::milli>(shown - *(lastBefore - 1)).count());
        }
        timer.onTick = refresh;
    }
    auto at = [](std::vector<double> values, double share) {
        if (values.empty()) return std::nan("");
        std::sort(values.begin(), values.end());
        return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5)];
    };
    state.counters["median_ms"] = at(latencies, 0.5);
    state.counters["max_ms"] = at(latencies, 1.0);
    state.counters["median_ticks"] = at(ticksUntilShown, 0.5);
    state.counters["p90_paint_ms"] = at(paintMs, 0.9);
}

} // namespace

BENCHMARK(IdleSideBySide)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(WriteToLamp)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "%s needs an X display; run it as scripts/with-x11.sh %s\n", argv[0], argv[0]);
        return 2;
    }
    return bench::runFigures(
        argc, argv,
        {
            bench::pairedRule(
                "modbus: CPU per idle minute, window shown, over Modbus / (from memory + bare "
                "libmodbus loop at the same period), interleaved rounds",
                [] {
                    if (g_rounds.empty()) throw std::runtime_error("IdleSideBySide did not run");
                    std::vector<double> modbus;
                    std::vector<double> floor;
                    for (const Round& r : g_rounds) {
                        modbus.push_back(r.modbus.cpuMs * 60 / kIdleSeconds / 1000);
                        floor.push_back((r.memory.cpuMs + r.bareCpuMs) * 60 / kIdleSeconds / 1000);
                    }
                    return bench::pairedOf(modbus, floor);
                },
                1.2, true),
            bench::counterRule("modbus: wake-ups a second, window shown, over Modbus (the tick and the poll)",
                               "IdleSideBySide", "wake_ups_per_s", 4.4),
            bench::counterRule("modbus: wake-ups a second, window shown, from memory (the tick alone)",
                               "IdleSideBySide", "memory_wake_ups_per_s", std::nan("")),
            bench::counterRule(
                "modbus: wake-ups a second, window closed, over Modbus (two 5 s polls in 10 s)",
                "IdleSideBySide", "hidden_wake_ups_per_s", 2.2),
            bench::counterRule("modbus: wake-ups a second, window closed, from memory", "IdleSideBySide",
                               "memory_hidden_wake_ups_per_s", std::nan("")),
            bench::counterRule("modbus: CPU ms per idle minute over Modbus (absolute)", "IdleSideBySide",
                               "modbus_cpu_ms_per_min", std::nan("")),
            bench::counterRule("modbus: CPU ms per idle minute from memory (absolute)", "IdleSideBySide",
                               "memory_cpu_ms_per_min", std::nan("")),
            bench::counterRule("modbus: CPU ms per minute of a bare libmodbus loop (absolute)",
                               "IdleSideBySide", "bare_cpu_ms_per_min", std::nan("")),
            bench::counterRule("modbus: register write -> lamp on screen, ticks it takes, median of 40 "
                               "(the first tick after the write)",
                               "WriteToLamp", "median_ticks", 1),
            // Within one frame of a 60 Hz screen after its tick.
            bench::counterRule(
                "modbus: register write -> lamp on screen, from its tick to the pixels, p90 of "
                "40, ms",
                "WriteToLamp", "p90_paint_ms", 17),
            bench::counterRule("modbus: register write -> lamp pixels on screen, median of 40, ms",
                               "WriteToLamp", "median_ms", std::nan("")),
            bench::counterRule("modbus: register write -> lamp pixels on screen, longest of 40, ms",
                               "WriteToLamp", "max_ms", std::nan("")),
        });
}
