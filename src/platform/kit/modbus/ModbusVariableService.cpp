/*
 * Polls a controller's registers on a thread of its own and answers read() from the last published
 * snapshot. The constructor plans the register runs and gives each variable a slot, the position
 * of its word in the snapshot. The poller connects, reads the runs in order and publishes a new
 * snapshot, or one that carries a fault for every run. Both threads meet only at m_latest under
 * m_latestLock, and a published snapshot is replaced, not changed.
 */
#include "platform/kit/modbus/ModbusVariableService.h"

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

    // Where each run's words begin in a snapshot: the sum of the counts of the runs before it.
    std::vector<size_t> firstWord;
    for (const RegisterRun& run : m_runs) {
        firstWord.push_back(m_words);
        m_words += static_cast<size_t>(run.count);
    }
    for (const auto& [name, variable] : map.variables()) {
        // Finds the first run that ends beyond the address, which needs runs in ascending order
        // that cover every address. With runs 100 to 109 and 200 to 204, address 203 falls in run
        // 1 and gets word 10 + 3 = 13.
        auto run = std::partition_point(
                       m_runs.begin(), m_runs.end(),
                       [&](const RegisterRun& r) { return r.first + r.count <= variable.address; }) -
                   m_runs.begin();
        auto index = static_cast<size_t>(run);
        m_slots.emplace(
            name, Slot{firstWord[index] + (variable.address - m_runs[index].first), index, variable.type});
    }
    // Before the thread starts, so that read() finds a snapshot from the outset; it needs m_runs
    // filled, as it sets one fault per run.
    publishFault("no answer from the controller at " + m_connection.endpoint() + " yet");
    m_poller = std::jthread([this](std::stop_token stop) { pollUntilStopped(stop); });
}

ModbusVariableService::~ModbusVariableService() {
    // The stop request comes first: once interrupt() has ended a wait on the socket, the loop must
    // find it set and not try to connect again.
    m_poller.request_stop();
    m_connection.interrupt();
    m_poller.join();
}

// Coarse: a read must cost next to nothing, and ages are hundreds of milliseconds.
ModbusVariableService::Clock ModbusVariableService::now() {
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &at);
    return std::chrono::seconds(at.tv_sec) + std::chrono::nanoseconds(at.tv_nsec);
}

Variant ModbusVariableService::read(const std::string& name) {
    // The slots do not change after the constructor, so they are searched without the lock.
    auto slot = m_slots.find(name);
    if (slot == m_slots.end())
        throw Failure(kUnknownVariable, "Variable '" + name + "' is not known to the variable service",
                      kVariablesSource);
    const Slot& at = slot->second;
    uint16_t word = 0;
    {
        std::lock_guard lock(m_latestLock);
        const Snapshot& latest = *m_latest;
        // The fault is tested before the word is touched: a snapshot from publishFault() has no
        // words, and indexing it would run past the end.
        if (!latest.runFaults[at.run].empty()) refuse(name, latest.runFaults[at.run]);
        const Clock age = now() - latest.polledAt;
        if (age > m_settings.stale)
            refuse(name,
                   "the last answer from " + m_connection.endpoint() + " is " +
                       std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(age).count()) +
                       " ms old (stale after " + std::to_string(m_settings.stale.count()) + " ms)");
        word = latest.words[at.word];
    }
    switch (at.type) {
    // The same word 0xFFFF reads as -1 here and as 65535 for UInt16, which needs the wider type
    // for values above 32767.
    case RegisterType::Int16:
        return Variant(static_cast<int16_t>(word));
    case RegisterType::UInt16:
        return Variant(static_cast<int32_t>(word));
    case RegisterType::Bool:
        return Variant(word != 0);
    }
    return Variant();
}

void ModbusVariableService::refuse(const std::string& name, const std::string& reason) const {
    throw Failure(kNotCurrent, "Variable '" + name + "' has no current value: " + reason, kVariablesSource);
}

void ModbusVariableService::pollUntilStopped(std::stop_token stop) {
    std::chrono::milliseconds pause = m_settings.reconnectMin;
    while (!stop.stop_requested()) {
        if (!m_connection.isOpen()) {
            if (auto failure = m_connection.open()) {
                publishFault(*failure);
                rest(stop, pause);
                // Doubles up to the limit: from 500 ms with a limit of 3000 ms, the pauses are
                // 500, 1000, 2000, 3000 and 3000.
                pause = std::min(2 * pause, m_settings.reconnectMax);
                continue;
            }
        }
        const auto started = std::chrono::steady_clock::now();
        pollOnce();
        // Only a poll that kept the connection resets the pause; a controller that accepts and
        // then drops it does not.
        if (m_connection.isOpen()) pause = m_settings.reconnectMin;
        // The time the poll took comes off the period. A poll that overran gives a negative rest,
        // and the next one starts at once.
        rest(stop, std::chrono::duration_cast<std::chrono::milliseconds>(started + m_settings.poll -
                                                                         std::chrono::steady_clock::now()));
    }
}

void ModbusVariableService::pollOnce() {
    auto snapshot = std::make_shared<Snapshot>();
    // Taken before the reads, so an age can come out too high but not too low.
    snapshot->polledAt = now();
    snapshot->words.resize(m_words);
    snapshot->runFaults.resize(m_runs.size());
    size_t word = 0;
    for (size_t run = 0; run < m_runs.size(); ++run) {
        ReadOutcome outcome = m_connection.read(m_runs[run], snapshot->words.data() + word);
        // A broken connection discards the whole poll, including runs already read, and marks
        // every run with the reason.
        if (outcome.kind == ReadOutcome::Broken) return publishFault(outcome.reason);
        // Empty after a good read. After an exception only this run is marked, and the others stay
        // readable.
        snapshot->runFaults[run] = std::move(outcome.reason);
        // Moves on after an exception too, or later runs would land in the wrong slots.
        word += static_cast<size_t>(m_runs[run].count);
    }
    publish(std::move(snapshot));
}

void ModbusVariableService::publishFault(const std::string& reason) {
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->runFaults.assign(m_runs.size(), reason);
    publish(std::move(snapshot));
}

void ModbusVariableService::publish(std::shared_ptr<const Snapshot> snapshot) {
    {
        std::lock_guard lock(m_latestLock);
        // Readers use the snapshot only while they hold the lock, so none can still be using the
        // one swapped out.
        m_latest.swap(snapshot);
    }
    // The one replaced goes here, outside the lock.
}

void ModbusVariableService::rest(std::stop_token stop, std::chrono::milliseconds pause) {
    if (pause <= std::chrono::milliseconds::zero()) return;
    std::unique_lock lock(m_restLock);
    // The predicate is always false, so a spurious wake goes back to waiting; only the time
    // running out or a stop request ends it.
    m_restWake.wait_for(lock, stop, pause, [] { return false; });
}

} // namespace platform
