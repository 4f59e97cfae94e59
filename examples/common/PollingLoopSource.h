/*
 * Turns one descriptor and one function into a source an event loop can wait on: the loop
 * dispatches when the descriptor is ready or the deadline has come, and dispatching runs the
 * function.
 */
#pragma once
// Stand-in until the backends give their own LoopSource: processPending every 20 ms.

#include "platform/toolkit/LoopSource.h"

#include <functional>
#include <utility>

namespace platform {

class PollingLoopSource : public LoopSource {
  public:
    PollingLoopSource(int descriptor, std::function<void()> pending)
        : m_descriptor(descriptor), m_pending(std::move(pending)) {}
    std::vector<int> descriptors() const override { return {m_descriptor}; }
    std::optional<Clock::time_point> nextDeadline() const override {
        return m_last + std::chrono::milliseconds(20);
    }
    void setDeadlineListener(std::function<void()>) override {}
    void dispatch() override {
        // Set before the call, so the next deadline counts from its start.
        m_last = Clock::now();
        m_pending();
    }

  private:
    int m_descriptor;
    std::function<void()> m_pending;
    Clock::time_point m_last{Clock::now()};
};

} // namespace platform
