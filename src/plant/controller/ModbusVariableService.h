#pragma once
// The variable service of a panel wired to a controller over Modbus TCP. A poller thread reads the
// mapped registers and publishes them; read() answers from the latest polled values. Values that
// are not current fail to read, and every reason they fail is told to the link listener.
//
// The poller keeps the panel's pace: while the window is shown (the window's reads show it, or the
// host says so) it polls once a poll period, just before the window's tick, whose phase it takes
// from the reads; while no window is shown it polls every kIdlePoll to keep the link's state. The
// first read of a window that was not shown, or of a value that went stale, asks for a poll at
// once and waits for it, at most one response timeout; every other read answers at once.
//
// While the window is shown the poller sleeps once a period: it sends the request just before the
// tick and leaves the answer to the window's read, which takes it without waiting if it is whole;
// an answer the read did not take is collected at the poller's next turn.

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
#include <optional>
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
    // Stops the poller and waits for it; a read or connect in progress is cut short, and the end
    // of the service is no change of the link.
    ~ModbusVariableService() override;

    Variant read(const std::string& name) override;
    // Whether the map names the variable: the rest are the panel's own.
    bool maps(const std::string& name) const { return m_slots.contains(name); }

    // The host's window opens (true) or closes (false). Opening asks for a poll at once and returns
    // at once; the window's first read then waits for that poll instead of starting another.
    void windowShown(bool shown);
    // True from a poll that left a value without its current word (no connection, no answer, an
    // exception answer) until the next poll that brought every word.
    bool linkLost() const { return m_linkLost.load(std::memory_order_acquire); }

    const std::string& endpoint() const { return m_connection.endpoint(); }

  private:
    struct Slot {
        size_t word{0};
        size_t run{0};
        RegisterType type{RegisterType::Int16};
        int bit{-1};
    };
    // What one poll found: the connection broke, or a request was refused.
    struct PollResult {
        std::optional<std::string> broken;
        std::optional<std::string> refused;
    };

    // Nanoseconds on a coarse monotonic clock.
    static int64_t now();
    void pollUntilStopped(std::stop_token stop);
    // Polls every run; true when the last run's answer is left to the window's read.
    bool pollOnce(PollResult& result);
    // The handed-off answer, taken by the window's read or collected now.
    void finishHandedOff(PollResult& result);
    void takeOutcome(size_t run, const ReadOutcome& outcome, const uint16_t* answer, PollResult& result);
    void storeWords(size_t run, const uint16_t* answer);
    // The window's read takes the handed-off answer if it is whole, without waiting.
    void takeAnswerIfThere();
    // Tells the link's state after a poll and when the next one is due.
    int64_t finishPoll(std::stop_token stop, const PollResult& result, int64_t started,
                       std::chrono::milliseconds& pause);
    void publishFault(size_t run, const std::string& reason);
    void publishFaultEverywhere(const std::string& reason);
    void linkDown(const std::string& reason);
    void linkUp();
    // When the poll after one that started at `started` is due.
    int64_t nextPollAt(int64_t started) const;
    bool windowSeemsShown(int64_t at) const;
    bool windowReads(int64_t at) const;
    // How long without a read until no window seems shown.
    int64_t quiet() const;
    // How long before the tick a poll starts.
    int64_t lead() const;
    void rest(std::stop_token stop, int64_t until);
    // A read that finds the window newly shown, or its value stale: a poll now, waited for.
    void awaitFreshPoll(int64_t at);
    bool current(int64_t polledAt, int64_t at) const;
    [[noreturn]] void refuse(const std::string& name, const Slot& slot, int64_t polledAt) const;

    ModbusSettings m_settings;
    std::vector<RegisterRun> m_runs;
    std::vector<size_t> m_firstWord;
    std::map<std::string, Slot, std::less<>> m_slots;
    size_t m_wordCount{0};
    ModbusConnection m_connection;
    ModbusLinkListener m_listener;

    // The latest values, without a lock: read() costs what a lookup costs. Each word holds what the
    // last poll that reached it left; each run the time its answer arrived, 0 while it has no
    // current value (the words are stored first, then the time).
    std::unique_ptr<std::atomic<uint16_t>[]> m_words;
    std::unique_ptr<std::atomic<int64_t>[]> m_polledAt;
    // Why a run has no current value; only a failing read looks.
    mutable std::mutex m_faultLock;
    std::vector<std::string> m_faults;

    // The connection and the answer left to the window's read: the poller holds the lock while it
    // talks to the controller, a read only tries it.
    std::mutex m_connectionLock;
    std::atomic<bool> m_answerLeft{false};
    std::optional<ReadOutcome> m_leftOutcome; // under m_connectionLock: what the read found
    bool m_leftLate{false};                   // under m_connectionLock: a read found it not whole

    // The window's pace: when it last read (its tick), and whether the host said it is shown.
    std::atomic<int64_t> m_lastReadAt{0};
    std::atomic<bool> m_shownByHost{false};
    std::atomic<int64_t> m_shownAt{0};
    std::atomic<int64_t> m_lastPollTook{0};
    std::atomic<int> m_readersWaiting{0};
    // Whether the poller rests for kIdlePoll: a stale value then is the idle pace's, not a fault's.
    std::atomic<bool> m_restingIdle{false};

    // The link as people see it; only the poller writes it.
    std::atomic<bool> m_linkLost{false};
    bool m_linkKnown{false};
    std::chrono::system_clock::time_point m_downSince{};

    std::mutex m_restLock;
    std::condition_variable_any m_restWake;
    bool m_pollWanted{false};        // under m_restLock
    int64_t m_lastFinishedStart{-1}; // under m_restLock: when the last finished poll started
    std::condition_variable m_pollDone;

    // Last: it starts when everything above is in place and is stopped before any of it goes.
    std::jthread m_poller;
};

} // namespace platform
