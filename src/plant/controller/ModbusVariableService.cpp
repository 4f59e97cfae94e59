#include "plant/controller/ModbusVariableService.h"

#include "platform/runtime/Failure.h"

#include <algorithm>
#include <time.h>

namespace platform {

namespace {
// The same source and numbers the in-memory store reports with: the component cannot tell them apart.
constexpr const char* kVariablesSource = "HmiKitLib.KitVariables";
constexpr int32_t kUnknownVariable = kObjectErrorBase + 1;
constexpr int32_t kNotCurrent = kObjectErrorBase + 2;

constexpr int64_t kMillisecond = 1'000'000;
// A poll ends this long before the tick at the least: the coarse clock's steps (4 ms) on either
// side of the estimate, and a scheduler's delay on a loaded machine.
constexpr int64_t kLeastLead = 15 * kMillisecond;
// Without a read for this many poll periods, and at least kQuietAtLeast, no window is shown.
constexpr int64_t kQuietPeriods = 4;
constexpr int64_t kQuietAtLeast = 2000 * kMillisecond;

int64_t nanoseconds(std::chrono::milliseconds duration) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count();
}
} // namespace

ModbusVariableService::ModbusVariableService(const ModbusMap& map, std::string host, uint16_t port,
                                             ModbusLinkListener listener)
    : m_settings(map.settings()), m_connection(std::move(host), port, map.settings()),
      m_listener(std::move(listener)) {
    for (RegisterTable table : {RegisterTable::Holding, RegisterTable::Input}) {
        std::vector<uint16_t> addresses;
        for (const auto& [name, variable] : map.variables())
            if (variable.table == table) addresses.push_back(variable.address);
        for (const RegisterRun& run : planReads(addresses, table))
            m_runs.push_back(run);
    }
    std::vector<size_t> firstWord;
    for (const RegisterRun& run : m_runs) {
        firstWord.push_back(m_wordCount);
        m_wordCount += static_cast<size_t>(run.count);
    }
    for (const auto& [name, variable] : map.variables()) {
        size_t run = 0;
        while (m_runs[run].table != variable.table || variable.address < m_runs[run].first ||
               variable.address >= m_runs[run].first + m_runs[run].count)
            ++run;
        m_slots.emplace(name, Slot{firstWord[run] + (variable.address - m_runs[run].first), run,
                                   variable.type, variable.bit});
    }
    m_words = std::make_unique<std::atomic<uint16_t>[]>(m_wordCount);
    m_polledAt = std::make_unique<std::atomic<int64_t>[]>(m_runs.size());
    m_faults.assign(m_runs.size(), "no answer from the controller at " + m_connection.endpoint() + " yet");
    m_poller = std::jthread([this](std::stop_token stop) { pollUntilStopped(stop); });
}

ModbusVariableService::~ModbusVariableService() {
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
    const int64_t at = now();
    m_lastReadAt.store(at, std::memory_order_relaxed);
    if (m_idle.load(std::memory_order_relaxed)) {
        // A window reads: the poller leaves its idle pace now, not after its long rest.
        {
            std::lock_guard lock(m_restLock);
            m_pollWanted = true;
        }
        m_restWake.notify_all();
    }
    const int64_t polledAt = m_polledAt[slot.run].load(std::memory_order_acquire);
    const uint16_t word = m_words[slot.word].load(std::memory_order_relaxed);
    if (polledAt == 0 || at - polledAt > nanoseconds(m_settings.stale)) refuse(name, slot, polledAt);
    switch (slot.type) {
    case RegisterType::Int16:
        return Variant(static_cast<int16_t>(word));
    case RegisterType::UInt16:
        return Variant(static_cast<int32_t>(word));
    case RegisterType::Bool:
        return Variant(slot.bit < 0 ? word != 0 : ((word >> slot.bit) & 1) != 0);
    }
    return Variant();
}

void ModbusVariableService::refuse(const std::string& name, const Slot& slot, int64_t polledAt) const {
    std::string reason;
    if (polledAt != 0) {
        reason = "the last answer from " + m_connection.endpoint() + " is " +
                 std::to_string((now() - polledAt) / kMillisecond) + " ms old (stale after " +
                 std::to_string(m_settings.stale.count()) + " ms)";
    } else {
        std::lock_guard lock(m_faultLock);
        reason = m_faults[slot.run];
    }
    throw Failure(kNotCurrent, "Variable '" + name + "' has no current value: " + reason, kVariablesSource);
}

void ModbusVariableService::windowShown(bool shown) {
    m_shownByHost.store(shown, std::memory_order_release);
    if (!shown) return;
    std::unique_lock lock(m_restLock);
    const uint64_t before = m_pollsDone;
    m_pollWanted = true;
    m_restWake.notify_all();
    if (linkLost()) return;
    m_pollDone.wait_for(lock, m_settings.connectTimeout + m_settings.responseTimeout,
                        [&] { return m_pollsDone > before; });
}

int64_t ModbusVariableService::quiet() const {
    return std::max(kQuietAtLeast, kQuietPeriods * nanoseconds(m_settings.poll));
}

bool ModbusVariableService::windowSeemsShown(int64_t at) const {
    return m_shownByHost.load(std::memory_order_acquire) ||
           at - m_lastReadAt.load(std::memory_order_relaxed) < quiet();
}

int64_t ModbusVariableService::nextPollAt(int64_t started) const {
    const int64_t at = now();
    if (!windowSeemsShown(at)) return started + nanoseconds(std::max(kIdlePoll, m_settings.poll));
    const int64_t period = nanoseconds(m_settings.poll);
    const int64_t lastRead = m_lastReadAt.load(std::memory_order_relaxed);
    if (at - lastRead >= quiet()) return started + period; // shown, but not read yet
    // Just before the window's next tick, which keeps the phase of its reads.
    const int64_t lead =
        std::min(period / 2, std::max(kLeastLead, 2 * m_lastPollTook.load() + kLeastLead / 2));
    const int64_t periodsAhead = (at + lead - lastRead) / period + 1;
    const int64_t next = lastRead + periodsAhead * period - lead;
    // The coarse clock may put this poll's end a little before its own target: that tick is served.
    return next < started + period / 2 ? next + period : next;
}

void ModbusVariableService::pollUntilStopped(std::stop_token stop) {
    std::chrono::milliseconds pause = m_settings.reconnectMin;
    while (!stop.stop_requested()) {
        const int64_t started = now();
        std::optional<std::string> broken;
        if (!m_connection.isOpen()) broken = m_connection.open();
        if (!broken) broken = pollOnce();
        m_lastPollTook.store(now() - started);
        int64_t next = 0;
        if (broken) {
            publishFaultEverywhere(*broken);
            linkDown(*broken);
            next = started + nanoseconds(pause);
            pause = std::min(2 * pause, m_settings.reconnectMax);
        } else {
            linkUp();
            pause = m_settings.reconnectMin;
            next = nextPollAt(started);
        }
        {
            std::lock_guard lock(m_restLock);
            ++m_pollsDone;
            m_pollWanted = false;
        }
        m_pollDone.notify_all();
        rest(stop, next);
    }
}

std::optional<std::string> ModbusVariableService::pollOnce() {
    const int64_t polledAt = now();
    uint16_t answer[kMostRegistersPerRead];
    size_t word = 0;
    for (size_t run = 0; run < m_runs.size(); ++run) {
        ReadOutcome outcome = m_connection.read(m_runs[run], answer);
        if (outcome.kind == ReadOutcome::Broken) return outcome.reason;
        if (outcome.kind == ReadOutcome::Exception) {
            publishFault(run, outcome.reason);
        } else {
            for (int i = 0; i < m_runs[run].count; ++i)
                m_words[word + static_cast<size_t>(i)].store(answer[i], std::memory_order_relaxed);
            m_polledAt[run].store(polledAt, std::memory_order_release);
        }
        word += static_cast<size_t>(m_runs[run].count);
    }
    return std::nullopt;
}

void ModbusVariableService::publishFault(size_t run, const std::string& reason) {
    {
        std::lock_guard lock(m_faultLock);
        m_faults[run] = reason;
    }
    m_polledAt[run].store(0, std::memory_order_release);
}

void ModbusVariableService::publishFaultEverywhere(const std::string& reason) {
    for (size_t run = 0; run < m_runs.size(); ++run)
        publishFault(run, reason);
}

void ModbusVariableService::linkDown(const std::string& reason) {
    if (m_linkKnown && linkLost()) return;
    m_linkKnown = true;
    m_downSince = std::chrono::system_clock::now();
    m_linkLost.store(true, std::memory_order_release);
    if (m_listener) m_listener({false, m_connection.endpoint(), reason, m_downSince, {}});
}

void ModbusVariableService::linkUp() {
    const bool wasLost = linkLost();
    m_linkKnown = true;
    m_linkLost.store(false, std::memory_order_release);
    if (wasLost && m_listener)
        m_listener({true, m_connection.endpoint(), "", std::chrono::system_clock::now(), m_downSince});
}

void ModbusVariableService::rest(std::stop_token stop, int64_t until) {
    // The coarse clock lags the precise one by up to a tick of the kernel; a wait measured on one
    // and checked on the other would wake a second time for those few milliseconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(until - now());
    std::unique_lock lock(m_restLock);
    // Only a rest at the idle pace is idle: one of the window's pace may last a little over a period.
    m_idle.store(until - now() > 3 * nanoseconds(m_settings.poll) / 2, std::memory_order_relaxed);
    m_restWake.wait_until(lock, stop, deadline, [this] { return m_pollWanted; });
    m_idle.store(false, std::memory_order_relaxed);
}

} // namespace platform
