/*
 * Keeps a lock-free copy of the mapped registers and answers reads from it. The constructor plans
 * the runs of addresses, gives each variable a slot in the flat word array and starts the poller,
 * which connects, polls and rests in turn. pollOnce() stores the words of a run and then its time;
 * a failure stores a reason and then time 0. read() takes these in the opposite order, so it finds
 * either words at least as new as the time it saw or a reason for refusing.
 */
#include "platform/modbus/ModbusVariableService.h"

#include "platform/runtime/Failure.h"

#include <algorithm>
#include <time.h>

namespace platform {

namespace {
// The same source and numbers the in-memory store reports with: the component cannot tell them apart.
constexpr const char* kVariablesSource = "HmiKitLib.KitVariables";
constexpr int32_t kUnknownVariable = kObjectErrorBase + 1;
constexpr int32_t kNotCurrent = kObjectErrorBase + 2;
} // namespace

ModbusVariableService::ModbusVariableService(const ModbusMap& map, std::string host, uint16_t port)
    : m_settings(map.settings()), m_connection(std::move(host), port, map.settings()) {
    std::vector<uint16_t> addresses;
    for (const auto& [name, variable] : map.variables())
        addresses.push_back(variable.address);
    m_runs = planReads(addresses);

    std::vector<size_t> firstWord;
    for (const RegisterRun& run : m_runs) {
        // A run's words start where the previous run's end: runs of 3 and 2 registers start at
        // words 0 and 3, and the array holds 5.
        firstWord.push_back(m_wordCount);
        m_wordCount += static_cast<size_t>(run.count);
    }
    for (const auto& [name, variable] : map.variables()) {
        const uint16_t address = variable.address; // clang 14 cannot capture a structured binding
        // Finds the first run that ends beyond the address, which needs the runs in ascending
        // order. With runs 0 to 2 and 10 to 11, address 11 passes over the first (0 + 3 <= 11) and
        // stops at the second (10 + 2 > 11), so its word is 3 + (11 - 10) = 4.
        auto run = static_cast<size_t>(
            std::partition_point(m_runs.begin(), m_runs.end(),
                                 [address](const RegisterRun& r) { return r.first + r.count <= address; }) -
            m_runs.begin());
        m_slots.emplace(name,
                        Slot{firstWord[run] + (variable.address - m_runs[run].first), run, variable.type});
    }
    m_words = std::make_unique<std::atomic<uint16_t>[]>(m_wordCount);
    m_polledAt = std::make_unique<std::atomic<int64_t>[]>(m_runs.size());
    m_faults.assign(m_runs.size(), "no answer from the controller at " + m_connection.endpoint() + " yet");
    m_poller = std::jthread([this](std::stop_token stop) { pollUntilStopped(stop); });
}

ModbusVariableService::~ModbusVariableService() {
    // Stop is requested before the interrupt, so that the poller, once its network call is cut
    // short, finds the request and leaves the loop instead of connecting again.
    m_poller.request_stop();
    m_connection.interrupt();
    m_poller.join();
}

// Coarse: a read must cost next to nothing, and ages are hundreds of milliseconds.
int64_t ModbusVariableService::now() {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &at);
    return int64_t{at.tv_sec} * 1'000'000'000 + at.tv_nsec;
}

Variant ModbusVariableService::read(const std::string& name) {
    auto found = m_slots.find(name);
    if (found == m_slots.end())
        throw Failure(kUnknownVariable, "Variable '" + name + "' is not known to the variable service",
                      kVariablesSource);
    const Slot& slot = found->second;
    // The poller's state first: resting, it has already published what it polled last.
    const bool onTheNetwork = m_onTheNetwork.load(std::memory_order_acquire);
    // Pairs with the release store in pollOnce(): the word loaded next is at least as new as this
    // time. It may be newer when a poll is just storing its answers.
    const int64_t polledAt = m_polledAt[slot.run].load(std::memory_order_acquire);
    const uint16_t word = m_words[slot.word].load(std::memory_order_relaxed);
    // With a stale age of 300 ms, a value polled 250 ms ago is still returned during a slow
    // request, and one polled 301 ms ago is refused. Time 0 is refused whether or not the poller
    // is resting.
    const bool aged = onTheNetwork && now() - polledAt > std::chrono::nanoseconds(m_settings.stale).count();
    if (polledAt == 0 || aged) refuse(name, slot, polledAt);
    switch (slot.type) {
    case RegisterType::Int16:
        // The register's bits are reinterpreted as signed: 0xFFFF reads as -1 here and as 65535
        // for UInt16, which is why that case widens to 32 bits.
        return Variant(static_cast<int16_t>(word));
    case RegisterType::UInt16:
        return Variant(static_cast<int32_t>(word));
    case RegisterType::Bool:
        return Variant(word != 0);
    }
    return Variant();
}

void ModbusVariableService::refuse(const std::string& name, const Slot& slot, int64_t polledAt) const {
    std::string reason;
    if (polledAt != 0) {
        reason = "the last answer from " + m_connection.endpoint() + " is " +
                 std::to_string((now() - polledAt) / 1'000'000) + " ms old (stale after " +
                 std::to_string(m_settings.stale.count()) + " ms)";
    } else {
        std::lock_guard lock(m_faultLock);
        reason = m_faults[slot.run];
    }
    throw Failure(kNotCurrent, "Variable '" + name + "' has no current value: " + reason, kVariablesSource);
}

void ModbusVariableService::pollUntilStopped(std::stop_token stop) {
    std::chrono::milliseconds pause = m_settings.reconnectMin;
    while (!stop.stop_requested()) {
        m_onTheNetwork.store(true, std::memory_order_release);
        if (!m_connection.isOpen()) {
            if (auto failure = m_connection.open()) {
                // Marks each run as having no current value before the network flag is cleared;
                // otherwise read() would skip the age check during the pause and return old words.
                publishFaultEverywhere(*failure);
                m_onTheNetwork.store(false, std::memory_order_release);
                rest(stop, pause);
                // Doubles up to the limit: with the default settings the pauses are 100, 200, 400,
                // 800, 1600, 3200 and then 5000 ms.
                pause = std::min(2 * pause, m_settings.reconnectMax);
                continue;
            }
        }
        const auto started = std::chrono::steady_clock::now();
        pollOnce();
        m_onTheNetwork.store(false, std::memory_order_release);
        // The pause returns to its minimum only when the connection is still open after a poll,
        // not merely because it could be opened.
        if (m_connection.isOpen()) pause = m_settings.reconnectMin;
        // Rests for what is left of the period counted from the start of the poll: after 30 ms of
        // a 100 ms period about 70 ms remain. A poll that overran gives a negative rest, and the
        // next one starts at once.
        rest(stop, std::chrono::duration_cast<std::chrono::milliseconds>(started + m_settings.poll -
                                                                         std::chrono::steady_clock::now()));
    }
}

void ModbusVariableService::pollOnce() {
    // Taken before the first request, so a value's age includes the time its answer took and is
    // not understated.
    const int64_t polledAt = now();
    uint16_t answer[kMostRegistersPerRead];
    size_t word = 0;
    for (size_t run = 0; run < m_runs.size(); ++run) {
        ReadOutcome outcome = m_connection.read(RegisterTable::Holding, m_runs[run], answer);
        // A broken connection also withdraws the runs already stored in this pass, whereas an
        // exception answer affects only its own run and the polling goes on.
        if (outcome.kind == ReadOutcome::Broken) return publishFaultEverywhere(outcome.reason);
        if (outcome.kind == ReadOutcome::Exception) {
            publishFault(run, outcome.reason);
        } else {
            for (int i = 0; i < m_runs[run].count; ++i)
                m_words[word + static_cast<size_t>(i)].store(answer[i], std::memory_order_relaxed);
            m_polledAt[run].store(polledAt, std::memory_order_release);
        }
        // Advances after an exception as well, or the following runs would be stored in the wrong
        // words.
        word += static_cast<size_t>(m_runs[run].count);
    }
}

void ModbusVariableService::publishFault(size_t run, const std::string& reason) {
    {
        // The reason is in place before the time becomes 0, so a read that sees 0 finds it. A
        // later good poll leaves the old text, which read() does not consult while the time is
        // set.
        std::lock_guard lock(m_faultLock);
        m_faults[run] = reason;
    }
    m_polledAt[run].store(0, std::memory_order_release);
}

void ModbusVariableService::publishFaultEverywhere(const std::string& reason) {
    for (size_t run = 0; run < m_runs.size(); ++run)
        publishFault(run, reason);
}

void ModbusVariableService::rest(std::stop_token stop, std::chrono::milliseconds pause) {
    if (pause <= std::chrono::milliseconds::zero()) return;
    std::unique_lock lock(m_restLock);
    // The predicate stays false, so a spurious wake-up does not shorten the rest; it ends when the
    // pause is over or stop is requested.
    m_restWake.wait_for(lock, stop, pause, [] { return false; });
}

} // namespace platform
