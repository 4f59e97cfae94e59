/*
 * Keeps one entry per running timer and ticks those that are due. A change to a timer replaces its
 * entry, and a loop can sleep until the earliest deadline. Entries hold bare pointers, so a timer
 * must be forgotten before it is destroyed.
 */
#include "backends/common/TimerSchedule.h"

#include "platform/toolkit/Timer.h"

#include <algorithm>

namespace platform {

void TimerSchedule::update(Timer& timer, Clock::time_point now) {
    forget(timer);
    // A positive interval is required: tickDue() divides by it.
    if (!timer.enabled() || timer.interval() <= 0) return;
    Clock::duration interval = std::chrono::milliseconds(timer.interval());
    m_entries.push_back({&timer, now + interval, interval});
}

void TimerSchedule::forget(const Timer& timer) {
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.timer == &timer; });
}

void TimerSchedule::forgetTimersOf(const Form& form) {
    std::erase_if(m_entries, [&](const Entry& entry) { return entry.timer->form() == &form; });
}

std::optional<TimerSchedule::Clock::time_point> TimerSchedule::nextDeadline() const {
    auto earliest = std::min_element(m_entries.begin(), m_entries.end(),
                                     [](const Entry& a, const Entry& b) { return a.due < b.due; });
    if (earliest == m_entries.end()) return std::nullopt;
    return earliest->due;
}

std::optional<TimerSchedule::Clock::time_point> TimerSchedule::deadlineOf(const Timer& timer) const {
    for (const Entry& entry : m_entries)
        if (entry.timer == &timer) return entry.due;
    return std::nullopt;
}

void TimerSchedule::tickDue(Clock::time_point now) {
    // Each round searches from the beginning, since a tick may have changed m_entries and
    // invalidated its iterators.
    for (;;) {
        auto due = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->due <= now && (due == m_entries.end() || it->due < due->due)) due = it;
        if (due == m_entries.end()) return;
        // The next deadline is set before the tick: the tick may reschedule or remove the timer,
        // and the entry must not be touched afterwards.
        auto missed = (now - due->due) / due->interval;
        // Due at 100 ms with interval 50 and now 230: missed is 2, so the next deadline is 250,
        // past now.
        due->due += due->interval * (missed + 1);
        Timer* timer = due->timer;
        timer->tick();
    }
}

} // namespace platform
