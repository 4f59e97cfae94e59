#pragma once
// The deadlines of the enabled timers on a monotonic clock. A timer that ticked is due again one
// interval after its previous deadline; deadlines that passed unseen are skipped, so a late tick
// neither drifts nor comes in a burst.

#include <chrono>
#include <optional>
#include <vector>

namespace platform {

class Form;
class Timer;

class TimerSchedule {
  public:
    using Clock = std::chrono::steady_clock;

    // Starts the timer's interval anew from now while it is enabled with an interval; drops it otherwise.
    void update(Timer& timer, Clock::time_point now);
    void forget(const Timer& timer);
    void forgetTimersOf(const Form& form);

    std::optional<Clock::time_point> nextDeadline() const;
    std::optional<Clock::time_point> deadlineOf(const Timer& timer) const;
    // Ticks every timer that is due at now, earliest deadline first, each at most once. A tick may
    // change the schedule, run a nested event loop or unload the timer's form.
    void tickDue(Clock::time_point now);

  private:
    struct Entry {
        Timer* timer;
        Clock::time_point due;
        Clock::duration interval;
    };
    std::vector<Entry> m_entries;
};

} // namespace platform
