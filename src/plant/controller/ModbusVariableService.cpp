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
// A host's thread waits no longer than this for the first words of a stop, whatever the map says.
constexpr std::chrono::milliseconds kLongestFirstWait{2000};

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
    for (const RegisterRun& run : m_runs) {
        m_firstWord.push_back(m_wordCount);
        m_wordCount += static_cast<size_t>(run.count);
    }
    for (const auto& [name, variable] : map.variables()) {
        size_t run = 0;
        while (m_runs[run].table != variable.table || variable.address < m_runs[run].first ||
               variable.address >= m_runs[run].first + m_runs[run].count)
            ++run;
        m_slots.emplace(name, Slot{m_firstWord[run] + (variable.address - m_runs[run].first), run,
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

bool ModbusVariableService::current(int64_t polledAt, int64_t at) const {
    return polledAt != 0 && at - polledAt <= nanoseconds(m_settings.stale);
}

Variant ModbusVariableService::read(const std::string& name) {
    auto found = m_slots.find(name);
    if (found == m_slots.end())
        throw Failure(kUnknownVariable, "Variable '" + name + "' is not known to the variable service",
                      kVariablesSource);
    const Slot& slot = found->second;
    const int64_t at = now();
    if (m_answerLeft.load(std::memory_order_acquire)) takeAnswerIfThere();
    // The first read of a stop, whether or not the host said the window opens.
    const bool first = at - m_lastReadAt.exchange(at, std::memory_order_relaxed) >= quiet();
    int64_t polledAt = m_polledAt[slot.run].load(std::memory_order_acquire);
    // Not while the link is down or a poll is on its way: only a value the idle pace let age.
    if (first || (polledAt != 0 && !current(polledAt, at) && m_restingIdle.load(std::memory_order_relaxed))) {
        awaitFreshPoll(at);
        // The wait is no pause of the window's reads.
        m_lastReadAt.store(now(), std::memory_order_relaxed);
        polledAt = m_polledAt[slot.run].load(std::memory_order_acquire);
    }
    const uint16_t word = m_words[slot.word].load(std::memory_order_relaxed);
    if (!current(polledAt, now())) refuse(name, slot, polledAt);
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

void ModbusVariableService::awaitFreshPoll(int64_t at) {
    // A poll the host asked for when it opened the window serves as well as one asked for now.
    const int64_t shownAt = m_shownAt.load(std::memory_order_acquire);
    const int64_t from = shownAt != 0 && at - shownAt < quiet() ? std::min(shownAt, at) : at;
    std::unique_lock lock(m_restLock);
    m_pollWanted = true;
    m_restWake.notify_all();
    // A link known to be down is not waited for at every tick.
    if (linkLost()) return;
    m_readersWaiting.fetch_add(1);
    m_pollDone.wait_for(lock, std::min(m_settings.responseTimeout, kLongestFirstWait),
                        [&] { return m_lastFinishedStart >= from; });
    m_readersWaiting.fetch_sub(1);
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
    m_shownAt.store(now(), std::memory_order_release);
    {
        std::lock_guard lock(m_restLock);
        m_pollWanted = true;
    }
    m_restWake.notify_all();
}

int64_t ModbusVariableService::quiet() const {
    return std::max(kQuietAtLeast, kQuietPeriods * nanoseconds(m_settings.poll));
}

bool ModbusVariableService::windowReads(int64_t at) const {
    return at - m_lastReadAt.load(std::memory_order_relaxed) < quiet();
}

bool ModbusVariableService::windowSeemsShown(int64_t at) const {
    return m_shownByHost.load(std::memory_order_acquire) || windowReads(at);
}

int64_t ModbusVariableService::lead() const {
    return std::min(nanoseconds(m_settings.poll) / 2,
                    std::max(kLeastLead, 2 * m_lastPollTook.load() + kLeastLead / 2));
}

int64_t ModbusVariableService::nextPollAt(int64_t started) const {
    const int64_t at = now();
    if (!windowSeemsShown(at)) return started + nanoseconds(std::max(kIdlePoll, m_settings.poll));
    const int64_t period = nanoseconds(m_settings.poll);
    const int64_t lastRead = m_lastReadAt.load(std::memory_order_relaxed);
    if (!windowReads(at)) return started + period; // shown, but not read yet
    // Just before the window's next tick, which keeps the phase of its reads.
    const int64_t ahead = lead();
    const int64_t periodsAhead = (at + ahead - lastRead) / period + 1;
    const int64_t next = lastRead + periodsAhead * period - ahead;
    // The coarse clock may put this poll's end a little before its own target: that tick is served.
    return next < started + period / 2 ? next + period : next;
}

void ModbusVariableService::pollUntilStopped(std::stop_token stop) {
    std::chrono::milliseconds pause = m_settings.reconnectMin;
    while (!stop.stop_requested()) {
        {
            std::lock_guard lock(m_restLock);
            m_pollWanted = false;
        }
        const int64_t started = now();
        PollResult result;
        const bool handedOff = pollOnce(result);
        if (handedOff) {
            rest(stop, nextPollAt(started));
            if (stop.stop_requested()) break;
            finishHandedOff(result);
        }
        const int64_t next = finishPoll(stop, result, started, pause);
        // A handed-off poll has had its rest: the next one is due now.
        if (handedOff && !result.broken) continue;
        rest(stop, next);
    }
}

bool ModbusVariableService::pollOnce(PollResult& result) {
    const int64_t started = now();
    uint16_t answer[kMostRegistersPerRead];
    std::lock_guard lock(m_connectionLock);
    // A device that closes after each answer is read on a new connection: no lost link.
    m_connection.closedByPeer();
    if (!m_connection.isOpen()) result.broken = m_connection.open();
    for (size_t run = 0; run < m_runs.size() && !result.broken; ++run) {
        result.broken = m_connection.request(m_runs[run]);
        if (result.broken) break;
        const bool last = run + 1 == m_runs.size();
        if (last && windowReads(now()) && m_readersWaiting.load() == 0) {
            m_leftOutcome.reset();
            m_leftLate = false;
            m_answerLeft.store(true, std::memory_order_release);
            return true;
        }
        takeOutcome(run, m_connection.collect(answer, true), answer, result);
    }
    m_lastPollTook.store(now() - started);
    return false;
}

void ModbusVariableService::takeAnswerIfThere() {
    std::unique_lock lock(m_connectionLock, std::try_to_lock);
    if (!lock.owns_lock() || !m_answerLeft.load(std::memory_order_acquire)) return;
    uint16_t answer[kMostRegistersPerRead];
    ReadOutcome outcome = m_connection.collect(answer, false);
    if (outcome.kind == ReadOutcome::Pending) {
        m_leftLate = true;
        return;
    }
    if (outcome.kind == ReadOutcome::Good) storeWords(m_runs.size() - 1, answer);
    m_leftOutcome = std::move(outcome);
    m_answerLeft.store(false, std::memory_order_release);
}

void ModbusVariableService::finishHandedOff(PollResult& result) {
    uint16_t answer[kMostRegistersPerRead];
    std::lock_guard lock(m_connectionLock);
    m_answerLeft.store(false, std::memory_order_release);
    const size_t last = m_runs.size() - 1;
    if (!m_leftOutcome) {
        takeOutcome(last, m_connection.collect(answer, true), answer, result);
    } else if (m_leftOutcome->kind != ReadOutcome::Good) {
        takeOutcome(last, *m_leftOutcome, answer, result);
    }
    // An answer that came after the tick asks for an earlier request; one in time, for a later one.
    if (m_leftLate)
        m_lastPollTook.store(std::max(m_lastPollTook.load(), lead()));
    else if (m_leftOutcome)
        m_lastPollTook.store(m_lastPollTook.load() / 2);
    m_leftOutcome.reset();
}

void ModbusVariableService::takeOutcome(size_t run, const ReadOutcome& outcome, const uint16_t* answer,
                                        PollResult& result) {
    switch (outcome.kind) {
    case ReadOutcome::Good:
        storeWords(run, answer);
        break;
    case ReadOutcome::Exception:
        publishFault(run, outcome.reason);
        if (!result.refused) result.refused = outcome.reason;
        break;
    case ReadOutcome::Broken:
    case ReadOutcome::Pending:
        result.broken = outcome.reason;
        break;
    }
}

void ModbusVariableService::storeWords(size_t run, const uint16_t* answer) {
    for (int i = 0; i < m_runs[run].count; ++i)
        m_words[m_firstWord[run] + static_cast<size_t>(i)].store(answer[i], std::memory_order_relaxed);
    // The age counts from the answer: a slow device's value is as old as its answer, not its request.
    m_polledAt[run].store(now(), std::memory_order_release);
}

int64_t ModbusVariableService::finishPoll(std::stop_token stop, const PollResult& result, int64_t started,
                                          std::chrono::milliseconds& pause) {
    // The service's own end cuts its poll short: that is no lost link.
    if (stop.stop_requested()) return started;
    int64_t next = 0;
    if (result.broken) {
        publishFaultEverywhere(*result.broken);
        linkDown(*result.broken);
        next = started + nanoseconds(pause);
        pause = std::min(2 * pause, m_settings.reconnectMax);
    } else {
        pause = m_settings.reconnectMin;
        if (result.refused)
            linkDown(*result.refused);
        else
            linkUp();
        next = nextPollAt(started);
    }
    {
        std::lock_guard lock(m_restLock);
        m_lastFinishedStart = started;
    }
    m_pollDone.notify_all();
    return next;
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
    m_restingIdle.store(until - now() > 3 * nanoseconds(m_settings.poll) / 2, std::memory_order_relaxed);
    m_restWake.wait_until(lock, stop, deadline, [this] { return m_pollWanted; });
    m_restingIdle.store(false, std::memory_order_relaxed);
}

} // namespace platform
