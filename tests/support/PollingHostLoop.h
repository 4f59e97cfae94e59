#pragma once
// A host's own event loop, as a toolkit's is: it sleeps in poll over the backend's descriptors until
// the backend's next deadline or the host's own clock, then dispatches what is ready. It is also
// the host's nested loop, in which a message box waits. It counts its wake-ups: those a descriptor
// caused, and those that came before anything was due.
//
// A host with a connection of its own on the same descriptor (Wayland) reads it in the hooks:
// prepareRead before the sleep, finishRead(readable) after it.

#include "platform/toolkit/LoopSource.h"
#include "platform/toolkit/NestedLoop.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

class PollingHostLoop : public platform::NestedLoop {
  public:
    using Clock = std::chrono::steady_clock;

    explicit PollingHostLoop(platform::LoopSource& source) : m_source(source) {}

    // The host's clock: onClock every `milliseconds` of the loop's time; 0: none.
    void setClock(int milliseconds, std::function<void()> onClock) {
        m_clockInterval = std::chrono::milliseconds(milliseconds);
        m_clockDue = Clock::now() + m_clockInterval;
        m_onClock = std::move(onClock);
    }
    std::function<void()> prepareRead;
    std::function<void(bool readable)> finishRead;

    void runFor(int milliseconds) {
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Clock::now() < until)
            iterate(until);
    }
    template <class Done> bool runUntil(Done done, int milliseconds = 3000) {
        Clock::time_point until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (!done() && Clock::now() < until)
            iterate(until);
        return done();
    }

    // NestedLoop
    void run() override {
        m_quit.push_back(false);
        while (!m_quit.back())
            iterate(std::nullopt);
        m_quit.pop_back();
    }
    void quit() override {
        if (!m_quit.empty()) m_quit.back() = true;
    }
    int depth() const { return static_cast<int>(m_quit.size()); }

    int wakeUps{0};         // every return of poll
    int readableWakeUps{0}; // a descriptor had something
    int earlyWakeUps{0};    // nothing readable and nothing due yet
    int sleeps{0};

  private:
    void iterate(std::optional<Clock::time_point> until) {
        m_source.dispatch();
        if (!m_quit.empty() && m_quit.back()) return;
        if (prepareRead) prepareRead();
        std::optional<Clock::time_point> wakeAt = m_source.nextDeadline();
        if (m_onClock) wakeAt = wakeAt ? std::min(*wakeAt, m_clockDue) : m_clockDue;
        if (until) wakeAt = wakeAt ? std::min(*wakeAt, *until) : *until;
        int timeout = -1;
        if (wakeAt) {
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(
                std::max(*wakeAt - Clock::now(), Clock::duration::zero()));
            timeout = static_cast<int>(std::min<long long>(wait.count(), std::numeric_limits<int>::max()));
        }
        std::vector<pollfd> watched;
        for (int descriptor : m_source.descriptors())
            watched.push_back({descriptor, POLLIN, 0});
        ++sleeps;
        int ready = poll(watched.data(), watched.size(), timeout);
        ++wakeUps;
        if (ready > 0)
            ++readableWakeUps;
        else if (!wakeAt || Clock::now() < *wakeAt)
            ++earlyWakeUps;
        if (finishRead) finishRead(ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)));
        if (m_onClock && Clock::now() >= m_clockDue) {
            m_clockDue += m_clockInterval;
            std::function<void()> tick = m_onClock;
            tick();
        }
    }

    platform::LoopSource& m_source;
    Clock::duration m_clockInterval{};
    Clock::time_point m_clockDue;
    std::function<void()> m_onClock;
    std::vector<bool> m_quit; // one for each run() on the stack, innermost last
};
