#pragma once
// The variable service of a panel wired to a controller over Modbus TCP. A poller thread reads the
// mapped holding registers every poll period and publishes them; read() answers from the latest
// polled values and never waits on the network. Values that are not current fail to read.

#include "platform/modbus/ModbusConnection.h"
#include "platform/modbus/ModbusMap.h"
#include "platform/modbus/ReadPlan.h"
#include "platform/services/VariableService.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class ModbusVariableService : public VariableService {
  public:
    // Starts polling at once; the first good poll makes the values readable.
    ModbusVariableService(const ModbusMap& map, std::string host, uint16_t port);
    // Stops the poller and waits for it; a read or connect in progress is cut short.
    ~ModbusVariableService() override;

    Variant read(const std::string& name) override;

    const std::string& endpoint() const { return m_connection.endpoint(); }

  private:
    struct Slot {
        size_t word{0};
        size_t run{0};
        RegisterType type{RegisterType::Int16};
    };

    // Nanoseconds on a coarse monotonic clock.
    static int64_t now();
    void pollUntilStopped(std::stop_token stop);
    void pollOnce();
    void publishFault(size_t run, const std::string& reason);
    void publishFaultEverywhere(const std::string& reason);
    void rest(std::stop_token stop, std::chrono::milliseconds pause);
    [[noreturn]] void refuse(const std::string& name, const Slot& slot, int64_t polledAt) const;

    ModbusSettings m_settings;
    std::vector<RegisterRun> m_runs;
    std::map<std::string, Slot, std::less<>> m_slots;
    size_t m_wordCount{0};
    ModbusConnection m_connection;

    // The latest values, without a lock: read() costs what a lookup costs. Each word holds what the
    // last poll that reached it left; each run the time of that poll, 0 while it has no current
    // value (the poller stores the words first, then the time).
    std::unique_ptr<std::atomic<uint16_t>[]> m_words;
    std::unique_ptr<std::atomic<int64_t>[]> m_polledAt;
    // While the poller rests, the last poll is younger than one poll period, which is never stale;
    // only while it waits on the network can values age past the stale age, so only then does
    // read() look at the clock.
    std::atomic<bool> m_onTheNetwork{false};
    // Why a run has no current value; only a failing read looks.
    mutable std::mutex m_faultLock;
    std::vector<std::string> m_faults;

    std::mutex m_restLock;
    std::condition_variable_any m_restWake;

    // Last: it starts when everything above is in place and is stopped before any of it goes.
    std::jthread m_poller;
};

} // namespace platform
