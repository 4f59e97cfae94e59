#pragma once
// The variable service of a panel wired to a controller over Modbus TCP. A poller thread reads the
// mapped holding registers every poll period and publishes them; read() answers from the latest
// published values and never waits on the network. Values that are not current fail to read.

#include "platform/kit/VariableService.h"
#include "platform/kit/modbus/ModbusConnection.h"
#include "platform/kit/modbus/ModbusMap.h"
#include "platform/kit/modbus/ReadPlan.h"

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
    using Clock = std::chrono::nanoseconds; // since an arbitrary start, coarse monotonic

    struct Slot {
        size_t word{0};
        size_t run{0};
        RegisterType type{RegisterType::Int16};
    };

    // One poll's outcome, never changed once published.
    struct Snapshot {
        std::vector<uint16_t> words;        // the runs' registers one after another
        std::vector<std::string> runFaults; // per run: empty, or why its words are not current
        Clock polledAt{0};
    };

    static Clock now();
    void pollUntilStopped(std::stop_token stop);
    void pollOnce();
    void publishFault(const std::string& reason);
    void publish(std::shared_ptr<const Snapshot> snapshot);
    void rest(std::stop_token stop, std::chrono::milliseconds pause);
    [[noreturn]] void refuse(const std::string& name, const std::string& reason) const;

    ModbusSettings m_settings;
    std::vector<RegisterRun> m_runs;
    std::map<std::string, Slot, std::less<>> m_slots;
    size_t m_words{0};
    ModbusConnection m_connection;

    mutable std::mutex m_latestLock;
    std::shared_ptr<const Snapshot> m_latest;

    std::mutex m_restLock;
    std::condition_variable_any m_restWake;

    // Last: it starts when everything above is in place and is stopped before any of it goes.
    std::jthread m_poller;
};

} // namespace platform
