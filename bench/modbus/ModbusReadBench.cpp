// The Modbus variable service against its floors. A read answers from the latest polled values, so
// it costs far less than the cheapest read of the same register from the controller: a bare
// libmodbus client's modbus_read_registers on its own connection, in turns with it. The poller's CPU is
// measured with the controller in a child process, so that only this process's poller is counted.

#include "FigureTable.h"
#include "PairedRatio.h"

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusVariableService.h"
#include "platform/kit/HmiKit.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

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

bench::Paired modbusRead() {
    // The bare client waits while the service's side is timed: longer than an idle client may.
    platform::ModbusServer server(4, "127.0.0.1", 0,
                                  platform::ModbusServerRules{.idleTimeout = std::chrono::hours(1)});
    server.write(2, 0x5A);
    platform::ModbusVariableService service(lineMap(), server.address(), server.port());
    waitUntilReadable(service);
    const uint16_t address = lineMap().variables().at(kWord).address;
    modbus_t* bare = modbus_new_tcp(server.address().c_str(), server.port());
    if (!bare) throw std::runtime_error("no bare client");
    modbus_set_slave(bare, lineMap().settings().unit); // the server answers its unit alone
    if (modbus_connect(bare) != 0) throw std::runtime_error("the bare client could not connect");
    const bench::Paired paired = bench::pairedRatio(
        bench::wallTimed([&] { benchmark::DoNotOptimize(service.read(kWord)); }), bench::wallTimed([&] {
            uint16_t word = 0;
            if (modbus_read_registers(bare, address, 1, &word) != 1)
                throw std::runtime_error("the bare client's read failed");
            benchmark::DoNotOptimize(word);
        }));
    modbus_close(bare);
    modbus_free(bare);
    return paired;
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

BENCHMARK(PollerCpuPerMinute)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::runFigures(
        argc, argv,
        {
            bench::pairedRule(
                "read from the Modbus service / a bare libmodbus client's read of the same register",
                modbusRead, 1.2),
            bench::counterRule("Modbus poller: CPU ms per minute no window shown (a poll every 5 s)",
                               "PollerCpuPerMinute", "cpu ms per minute", 600),
        });
}
