#include "backends/common/EventLoopBackend.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

std::optional<TimerSchedule::Clock::time_point> earlier(std::optional<TimerSchedule::Clock::time_point> a,
                                                        std::optional<TimerSchedule::Clock::time_point> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

} // namespace

EventLoopBackend::EventLoopBackend() : m_wakeDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_wakeDescriptor < 0)
        throw std::runtime_error("cannot create the event loop's wake-up descriptor (eventfd): the process "
                                 "may have run out of file descriptors");
}

EventLoopBackend::~EventLoopBackend() {
    ::close(m_wakeDescriptor);
}

void EventLoopBackend::run(const std::function<bool()>& keepGoing) {
    while (keepGoing())
        pump(std::nullopt);
}

void EventLoopBackend::runFor(int milliseconds) {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    do {
        pump(until);
    } while (Clock::now() < until);
}

void EventLoopBackend::pump(std::optional<Clock::time_point> until) {
    dispatch();
    std::optional<Clock::time_point> wakeAt = earlier(nextDeadline(), until);
    int timeout = -1; // no deadline: until an event or wake()
    if (wakeAt) {
        // Rounded up: waking a little before the deadline would only spin.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*wakeAt - Clock::now(), Clock::duration::zero()));
        timeout = static_cast<int>(
            std::min<std::chrono::milliseconds::rep>(wait.count(), std::numeric_limits<int>::max()));
    }
    sleep(timeout);
    dispatch();
}

void EventLoopBackend::pollDescriptors(int timeoutMilliseconds) {
    pollfd watched[2] = {{connectionDescriptor(), POLLIN, 0}, {m_wakeDescriptor, POLLIN, 0}};
    poll(watched, 2, timeoutMilliseconds);
}

void EventLoopBackend::wake() {
    uint64_t one = 1;
    // Nothing to do when it fails: the counter is full, so a wake-up is pending anyway.
    [[maybe_unused]] ssize_t written = ::write(m_wakeDescriptor, &one, sizeof one);
}

void EventLoopBackend::drainWakeUps() {
    uint64_t count = 0;
    [[maybe_unused]] ssize_t drained = ::read(m_wakeDescriptor, &count, sizeof count);
}

std::vector<int> EventLoopBackend::descriptors() const {
    return {connectionDescriptor(), m_wakeDescriptor};
}

std::optional<EventLoopBackend::Clock::time_point> EventLoopBackend::nextDeadline() const {
    // Events another reader of the connection left queued must not wait for the next tick.
    if (eventsWaiting()) return Clock::now();
    return timerDeadline();
}

std::optional<EventLoopBackend::Clock::time_point> EventLoopBackend::timerDeadline() const {
    std::optional<Clock::time_point> next = m_timers.nextDeadline();
    if (m_hostTimer.tick) next = earlier(next, m_hostTimer.due);
    if (m_shown) next = earlier(next, boxDeadline());
    return next;
}

void EventLoopBackend::setDeadlineListener(std::function<void()> listener) {
    m_deadlineListener = std::move(listener);
    m_toldDeadline = timerDeadline();
}

void EventLoopBackend::deadlineMayHaveChanged() {
    std::optional<Clock::time_point> now = timerDeadline();
    if (now == m_toldDeadline) return;
    m_toldDeadline = now;
    if (m_deadlineListener) m_deadlineListener();
}

void EventLoopBackend::dispatch() {
    drainWakeUps();
    dispatchEvents();
    tickDue();
    paintAndFlush();
    advanceBoxes();
    deadlineMayHaveChanged();
}

void EventLoopBackend::tickDue() {
    Clock::time_point now = Clock::now();
    m_timers.tickDue(now);
    runHostTimer(now);
}

void EventLoopBackend::setHostTimer(int milliseconds, std::function<void()> tick) {
    if (milliseconds <= 0 || !tick) {
        m_hostTimer = {};
    } else {
        m_hostTimer.interval = std::chrono::milliseconds(milliseconds);
        m_hostTimer.due = Clock::now() + m_hostTimer.interval;
        m_hostTimer.tick = std::make_shared<std::function<void()>>(std::move(tick));
    }
    deadlineMayHaveChanged();
}

void EventLoopBackend::runHostTimer(Clock::time_point now) {
    if (!m_hostTimer.tick || now < m_hostTimer.due) return;
    // Due again before it runs, so that a loop nested in the tick ticks on; missed ticks are skipped.
    auto periods = (now - m_hostTimer.due) / m_hostTimer.interval + 1;
    m_hostTimer.due += periods * m_hostTimer.interval;
    std::shared_ptr<std::function<void()>> tick = m_hostTimer.tick;
    (*tick)();
}

void EventLoopBackend::timerChanged(Timer& timer) {
    m_timers.update(timer, Clock::now());
    deadlineMayHaveChanged();
}

void EventLoopBackend::forgetTimersOf(const Form& form) {
    m_timers.forgetTimersOf(form);
    deadlineMayHaveChanged();
}

void EventLoopBackend::messageBox(const std::string& prompt) {
    BoxWait wait{prompt};
    m_waits.push_back(&wait);
    struct Leave {
        EventLoopBackend& backend;
        BoxWait& wait;
        ~Leave() {
            if (backend.m_shown == &wait) {
                backend.closeBox();
                backend.m_shown = nullptr;
            }
            std::erase(backend.m_waits, &wait);
            // The call this one was nested in may have its box confirmed already.
            backend.advanceBoxes();
            backend.deadlineMayHaveChanged();
        }
    } leave{*this, wait};
    advanceBoxes();
    deadlineMayHaveChanged();
    bool hostLoopEnded = false;
    while (!wait.done) {
        if (m_nestedLoop && !hostLoopEnded) {
            wait.inNestedLoop = true;
            wait.quitAsked = false;
            NestedLoop* loop = m_nestedLoop;
            loop->run();
            wait.inNestedLoop = false;
            // The host's loop ended by itself (its application quits): the box stays modal in the
            // backend's own loop rather than asking a loop that returns at once again and again.
            hostLoopEnded = !wait.quitAsked;
        } else {
            pump(std::nullopt);
        }
    }
    if (wait.failure) std::rethrow_exception(wait.failure);
}

void EventLoopBackend::advanceBoxes() {
    if (m_shown && boxDone()) {
        closeBox();
        m_shown->done = true;
        m_shown = nullptr;
    }
    while (!m_shown) {
        auto next =
            std::find_if(m_waits.begin(), m_waits.end(), [](const BoxWait* wait) { return !wait->done; });
        if (next == m_waits.end()) break;
        m_shown = *next;
        try {
            openBox(m_shown->prompt);
        } catch (...) {
            // Told to the call that asked for the box, which may not be the one running now.
            m_shown->failure = std::current_exception();
        }
        if (!m_shown->failure && !boxDone()) break;
        closeBox();
        m_shown->done = true;
        m_shown = nullptr;
    }
    // Only the innermost nested loop can end: a confirmed box further out waits for the calls
    // nested in it to return.
    if (m_waits.empty() || !m_nestedLoop) return;
    BoxWait* innermost = m_waits.back();
    if (innermost->done && innermost->inNestedLoop && !innermost->quitAsked) {
        innermost->quitAsked = true;
        m_nestedLoop->quit();
    }
}

} // namespace platform
