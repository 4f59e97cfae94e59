// The Modbus variable service against floors that give the same result with the least work.
// A read answers from the latest polled values and leaves its time for the poller, which takes
// the window's pace from it; nothing less does that than finding the name's word in a hash table,
// reading the clock once (to know the value is current and to leave the time), two atomic loads of
// the word and its poll time and one atomic store: the floor does that on a snapshot of its own. With no
// window shown the poller keeps the link's state with a poll every 5 s; nothing less keeps it than a bare
// libmodbus client reading the same registers at the same period, run at the same time in this
// process, with the controller in a child process so that only the two clients are counted.

#include "FigureTable.h"
#include "PairedRatio.h"

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusVariableService.h"
#include "platform/kit/HmiKit.h"

#include <benchmark/benchmark.h>
#include <modbus.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <csignal>
#include <ctime>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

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

// The latest value of every mapped word with the time of its poll, as a poller would leave it.
struct Snapshot {
    std::unordered_map<std::string, size_t> slots;
    std::vector<std::atomic<uint16_t>> words;
    std::vector<std::atomic<int64_t>> polledAt;
    mutable std::atomic<int64_t> lastReadAt{0};
    int64_t staleAfter{0};

    explicit Snapshot(const platform::ModbusMap& map)
        : words(map.variables().size()), polledAt(words.size()) {
        for (const auto& [name, variable] : map.variables())
            slots.emplace(name, slots.size());
        staleAfter = std::chrono::nanoseconds(map.settings().stale).count();
    }
    static int64_t now() {
        timespec at{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &at);
        return int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
    }
    int32_t read(const std::string& name) const {
        const size_t slot = slots.find(name)->second;
        const int64_t polled = polledAt[slot].load(std::memory_order_acquire);
        const uint16_t word = words[slot].load(std::memory_order_relaxed);
        const int64_t at = now();
        lastReadAt.store(at, std::memory_order_relaxed);
        if (at - polled > staleAfter) throw std::runtime_error("the floor's snapshot went stale");
        return word;
    }
};

bench::Paired latestValueRead() {
    platform::ModbusServer server(4);
    server.write(2, 0x5A);
    const platform::ModbusMap map = lineMap();
    platform::ModbusVariableService service(map, server.address(), server.port());
    waitUntilReadable(service);
    Snapshot snapshot(map);
    const size_t slot = snapshot.slots.at(kWord);
    snapshot.words[slot].store(0x5A);
    // Refreshed by the turns themselves, as the poller refreshes the service's during them.
    auto fresh = [&snapshot] {
        for (auto& polled : snapshot.polledAt)
            polled.store(Snapshot::now(), std::memory_order_release);
    };
    fresh();
    if (platform::toInteger(service.read(kWord)) != snapshot.read(kWord))
        throw std::runtime_error("the service and the floor read different values");
    return bench::pairedRatio(
        bench::wallTimed([&] { benchmark::DoNotOptimize(service.read(kWord)); }), [&](int times) {
            fresh();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < times; ++i)
                benchmark::DoNotOptimize(snapshot.read(kWord));
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
}

double processCpuSeconds() {
    timespec at{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) + 1e-9 * static_cast<double>(at.tv_nsec);
}

double threadCpuSeconds() {
    timespec at{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &at);
    return static_cast<double>(at.tv_sec) + 1e-9 * static_cast<double>(at.tv_nsec);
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

// Idle poller and bare loop side by side, in pairs of kPairSeconds: the poller's CPU is the
// process's less the bare loop's thread and this (sleeping) thread.
bench::Paired idlePollerAgainstBareLoop() {
    // Three polls a side a pair: with two, one poll more or less on either side is half the pair.
    constexpr int kPairs = 5;
    constexpr auto kPairSeconds = 15s;
    const platform::ModbusMap map = lineMap();
    const auto period = platform::ModbusVariableService::kIdlePoll;
    ChildServer server;
    platform::ModbusVariableService service(map, "127.0.0.1", server.port);
    waitUntilReadable(service);
    // No more reads: after its quiet time the poller takes the idle pace.
    std::this_thread::sleep_for(3s);
    modbus_t* bare = modbus_new_tcp("127.0.0.1", server.port);
    if (!bare || modbus_set_slave(bare, map.settings().unit) != 0 || modbus_connect(bare) != 0)
        throw std::runtime_error("the bare client could not connect");
    const auto& variable = map.variables().at(kWord);
    std::barrier<> together(2);
    std::vector<double> bareCpu(kPairs);
    std::atomic<bool> failed{false};
    std::jthread loop([&] {
        for (double& cpu : bareCpu) {
            together.arrive_and_wait();
            const double before = threadCpuSeconds();
            const auto end = std::chrono::steady_clock::now() + kPairSeconds;
            for (auto next = std::chrono::steady_clock::now(); next < end; next += period) {
                std::this_thread::sleep_until(next);
                uint16_t words[2];
                if (modbus_read_registers(bare, variable.address, 2, words) != 2) failed = true;
            }
            std::this_thread::sleep_until(end);
            cpu = threadCpuSeconds() - before;
            together.arrive_and_wait();
        }
    });
    std::vector<double> ratios;
    std::vector<double> pollerCpu;
    for (int pair = 0; pair < kPairs; ++pair) {
        together.arrive_and_wait();
        const double before = processCpuSeconds() - threadCpuSeconds();
        std::this_thread::sleep_for(kPairSeconds);
        together.arrive_and_wait();
        const double spent =
            processCpuSeconds() - threadCpuSeconds() - before - bareCpu[static_cast<size_t>(pair)];
        pollerCpu.push_back(spent);
        ratios.push_back(spent / bareCpu[static_cast<size_t>(pair)]);
    }
    loop.join();
    modbus_close(bare);
    modbus_free(bare);
    if (failed) throw std::runtime_error("the bare client's read failed");
    const bench::Quantiles spread = bench::quantilesOf(ratios);
    const double perMinute = 60.0 / std::chrono::duration<double>(kPairSeconds).count();
    bench::Paired paired;
    paired.median = spread.median;
    paired.low = spread.low;
    paired.high = spread.high;
    paired.measuredSeconds = bench::quantilesOf(pollerCpu).median * perMinute;
    paired.floorSeconds = bench::quantilesOf(bareCpu).median * perMinute;
    paired.pairs = kPairs;
    return paired;
}

} // namespace

int main(int argc, char** argv) {
    return bench::runFigures(
        argc, argv,
        {
            bench::pairedRule("read from the Modbus service / the same word read from a snapshot "
                              "(hash lookup, clock, 2 atomic loads, 1 store)",
                              latestValueRead, 1.5),
            bench::pairedRule("Modbus poller, no window shown: CPU per minute / a bare libmodbus loop at "
                              "the same 5 s period, side by side (ms per minute)",
                              idlePollerAgainstBareLoop, 2.0, true),
        });
}
