// The Modbus variable service against its floors. A read answers from the latest polled values, so
// it costs about what a read from the in-memory store costs. The poller's CPU is measured with the
// controller in a child process, so that only this process's poller is counted.

#include "FigureTable.h"

#include "platform/kit/HmiKit.h"
#include "platform/kit/modbus/ModbusServer.h"
#include "platform/kit/modbus/ModbusVariableService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

const std::string kWord = "Ch1.2_T_status<.m2_st_check_aktuell>";

platform::ModbusMap lineMap() {
    return platform::ModbusMap::load(std::string(OSTREL_ASSETS_DIR) + "/plc/packaging-line.json");
}

void waitUntilReadable(platform::ModbusVariableService& service) {
    const auto giveUp = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < giveUp) {
        try {
            service.read(kWord);
            return;
        } catch (const platform::Failure&) {
            std::this_thread::sleep_for(5ms);
        }
    }
    throw std::runtime_error("the Modbus service never read the word from the server");
}

void ModbusRead(benchmark::State& state) {
    platform::ModbusServer server(4);
    server.write(2, 0x5A);
    platform::ModbusVariableService service(lineMap(), server.address(), server.port());
    waitUntilReadable(service);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.read(kWord));
}

// The same variables in the in-memory store.
void StoreRead(benchmark::State& state) {
    platform::FaultSwitches faults;
    platform::KitVariables store(faults);
    const platform::ModbusMap map = lineMap();
    for (const auto& [name, variable] : map.variables())
        store.set(name, platform::Variant(int16_t{0x5A}));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read(kWord));
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The controller in a child process; its port comes back through a pipe.
struct ChildServer {
    ChildServer() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe for the child server");
        child = fork();
        if (child == 0) {
            platform::ModbusServer server(4);
            uint16_t served = server.port();
            [[maybe_unused]] auto written = write(pipeEnds[1], &served, sizeof served);
            pause(); // until the parent ends it
            _exit(0);
        }
        close(pipeEnds[1]);
        if (read(pipeEnds[0], &port, sizeof port) != sizeof port)
            throw std::runtime_error("the child server did not start");
        close(pipeEnds[0]);
    }
    ~ChildServer() {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    pid_t child{-1};
    uint16_t port{0};
};

void PollerCpuPerMinute(benchmark::State& state) {
    constexpr auto kMeasured = 3s;
    ChildServer server;
    platform::ModbusVariableService service(lineMap(), "127.0.0.1", server.port);
    waitUntilReadable(service);
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        std::this_thread::sleep_for(kMeasured); // this thread sleeps: the CPU spent is the poller's
        cpu = processCpuSeconds() - before;
    }
    state.counters["cpu ms per minute"] =
        1000.0 * cpu * (60.0 / std::chrono::duration<double>(kMeasured).count());
}

} // namespace

BENCHMARK(ModbusRead)->Apply(bench::repeated);
BENCHMARK(StoreRead)->Apply(bench::repeated);
BENCHMARK(PollerCpuPerMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runFigures(
        argc, argv,
        {
            bench::ratioRule("read from the Modbus service / read from the in-memory store", "ModbusRead",
                             "StoreRead", 1.2),
            bench::counterRule("Modbus poller: CPU ms per minute, no window shown (a poll every 5 s)",
                               "PollerCpuPerMinute", "cpu ms per minute", 600),
        });
}
