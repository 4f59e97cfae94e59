#pragma once
// The variable service of a panel wired to a controller over Modbus TCP. A poller thread reads the
// mapped registers and publishes them; read() answers from the latest polled values and never
// waits on the network. Values that are not current fail to read.
//
// The poller keeps the panel's pace: while the window is shown (the host says so, or the window's
// reads show it) it polls once a poll period, just before the window's tick, whose phase it takes
// from the reads; while no window is shown it polls every kIdlePoll to keep the link's state, and
// it polls at once when the host says the window opens.

#include "plant/controller/ModbusConnection.h"
#include "plant/controller/ModbusLinkChange.h"
#include "plant/controller/ModbusMap.h"
#include "plant/controller/ReadPlan.h"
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
    static constexpr std::chrono::milliseconds kIdlePoll{5000};

    // Starts polling at once; the first good poll makes the values readable. `listener` hears
    // each change of the link (see ModbusLinkChange.h).
    ModbusVariableService(const ModbusMap& map, std::string host, uint16_t port,
                          ModbusLinkListener listener = {});
    // Stops the poller and waits for it; a read or connect in progress is cut short.
    ~ModbusVariableService() override;

    Variant read(const std::string& name) override;
    // Whether the map names the variable: the rest are the panel's own.
    bool maps(const std::string& name) const { return m_slots.contains(name); }

    // The host's window opens (true) or closes (false). Opening polls at once and returns once
    // that poll is done (within the connect and response timeouts), at once while the link is down.
    void windowShown(bool shown);
    // True from a failed poll until the next good one.
    bool linkLost() const { return m_linkLost.load(std::memory_order_acquire); }

    const std::string& endpoint() const { return m_connection.endpoint(); }

  private:
    struct Slot {
        size_t word{0};
        size_t run{0};
        RegisterType type{RegisterType::Int16};
        int bit{-1};
    };

    // Nanoseconds on a coarse monotonic clock.
    static int64_t now();
    void pollUntilStopped(std::stop_token stop);
    // The reason when the connection broke.
    std::optional<std::string> pollOnce();
    void publishFault(size_t run, const std::string& reason);
    void publishFaultEverywhere(const std::string& reason);
    void linkDown(const std::string& reason);
    void linkUp();
    // When the poll after one that started at `started` is due.
    int64_t nextPollAt(int64_t started) const;
    bool windowSeemsShown(int64_t at) const;
    // How long without a read until no window seems shown.
    int64_t quiet() const;
    void rest(std::stop_token stop, int64_t until);
    [[noreturn]] void refuse(const std::string& name, const Slot& slot, int64_t polledAt) const;

    ModbusSettings m_settings;
    std::vector<RegisterRun> m_runs;
    std::map<std::string, Slot, std::less<>> m_slots;
    size_t m_wordCount{0};
    ModbusConnection m_connection;
    ModbusLinkListener m_listener;

    // The latest values, without a lock: read() costs what a lookup costs. Each word holds what the
    // last poll that reached it left; each run the time of that poll, 0 while it has no current
    // value (the poller stores the words first, then the time).
    std::unique_ptr<std::atomic<uint16_t>[]> m_words;
    std::unique_ptr<std::atomic<int64_t>[]> m_polledAt;
    // Why a run has no current value; only a failing read looks.
    mutable std::mutex m_faultLock;
    std::vector<std::string> m_faults;

    // The window's pace: when it last read (its tick), and whether the host said it is shown.
    std::atomic<int64_t> m_lastReadAt{0};
    std::atomic<bool> m_shownByHost{false};
    std::atomic<int64_t> m_lastPollTook{0};
    // Whether the poller rests for kIdlePoll; a read then wakes it.
    std::atomic<bool> m_idle{false};

    // The link as people see it; only the poller writes it.
    std::atomic<bool> m_linkLost{false};
    bool m_linkKnown{false};
    std::chrono::system_clock::time_point m_downSince{};

    std::mutex m_restLock;
    std::condition_variable_any m_restWake;
    bool m_pollWanted{false}; // under m_restLock
    uint64_t m_pollsDone{0};  // under m_restLock
    std::condition_variable m_pollDone;

    // Last: it starts when everything above is in place and is stopped before any of it goes.
    std::jthread m_poller;
};

} // namespace platform
