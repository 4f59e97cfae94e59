#pragma once
// What the X11 and the Wayland backends share, whatever the window system:
// - the timers on a monotonic clock (TimerSchedule) and a timer of the host's own;
// - the loop a host's toolkit owns (LoopSource): the descriptors, the next deadline and word when it
//   changes, a dispatch of what is ready; the backend's own run and runFor are users of it;
// - wake(), from any thread;
// - the message box's wait: modal to the call that opened it, in the host's NestedLoop where the host
//   gave one, else in the backend's own loop; a box asked for while one waits is shown after it.

#include "backends/common/TimerSchedule.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/LoopSource.h"
#include "platform/toolkit/NestedLoop.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class EventLoopBackend : public Backend, private LoopSource {
  public:
    ~EventLoopBackend() override;
    EventLoopBackend(const EventLoopBackend&) = delete;
    EventLoopBackend& operator=(const EventLoopBackend&) = delete;

    // The backend as a host's own loop runs it.
    LoopSource& loopSource() { return *this; }
    // The host's way of running a nested loop, in which a message box waits; the loop must run this
    // backend's loopSource() too. nullptr: the backend's own loop. The host keeps it alive.
    void setNestedLoop(NestedLoop* loop) { m_nestedLoop = loop; }

    // The backend's own loop, for hosts without one: handles events and timers while keepGoing says
    // so (asked again after each round: an event, a tick or wake()), or for that many milliseconds.
    void run(const std::function<bool()>& keepGoing);
    void runFor(int milliseconds);
    // Ends the loop's current wait at once (the backend's own, or a host's polling descriptors());
    // safe from any thread and from a signal handler.
    void wake();
    // The host's own timer: `tick` runs every `milliseconds` from the loop, also while a message box
    // waits. 0 or an empty tick: none.
    void setHostTimer(int milliseconds, std::function<void()> tick);

    // Modal to the caller: returns once the operator confirmed this box. A box asked for while
    // another waits (from a tick, or from the host inside the nested loop) waits its turn: it shows
    // when the boxes before it are confirmed, and its call returns when it is confirmed.
    void messageBox(const std::string& prompt) override;

    // Used by the windows.
    void timerChanged(Timer& timer);
    void forgetTimersOf(const Form& form);
    // A message box waits: the windows take no pointer input meanwhile.
    bool modalLoopRunning() const { return !m_waits.empty(); }

  protected:
    using Clock = TimerSchedule::Clock;

    // Fails with a message when the wake-up descriptor cannot be made.
    EventLoopBackend();

    // Runs the timers that are due, the host's among them.
    void tickDue();
    // One round of the backend's own loop: what is ready, a sleep until something happens (not
    // past until), what is ready then.
    void pump(std::optional<Clock::time_point> until);
    // Sleeps until the descriptors have something or the timeout passes (-1: no timeout).
    void pollDescriptors(int timeoutMilliseconds);
    int wakeDescriptor() const { return m_wakeDescriptor; }

    // LoopSource, for the backends' processPending.
    std::vector<int> descriptors() const override;
    std::optional<Clock::time_point> nextDeadline() const override;
    void setDeadlineListener(std::function<void()> listener) override;
    void dispatch() override;

    // What the window system adds.
    // The connection's descriptor.
    virtual int connectionDescriptor() const = 0;
    // Handles the events there are, and those the connection can give without waiting.
    virtual void dispatchEvents() = 0;
    // Paints what changed and sends what was queued.
    virtual void paintAndFlush() = 0;
    // Events read from the connection but not handled yet.
    virtual bool eventsWaiting() const = 0;
    // Sleeps until the connection has something, wake() or the timeout; by default a poll.
    virtual void sleep(int timeoutMilliseconds) { pollDescriptors(timeoutMilliseconds); }
    // The one box shown at a time: opened, asked whether it is done (confirmed, or unable to show),
    // when it confirms itself if it does, closed.
    virtual void openBox(const std::string& prompt) = 0;
    virtual bool boxDone() const = 0;
    virtual std::optional<Clock::time_point> boxDeadline() const = 0;
    virtual void closeBox() = 0;

  private:
    struct BoxWait {
        std::string prompt;
        std::exception_ptr failure{}; // the box could not be opened: its call fails with this
        bool done{false};
        bool inNestedLoop{false};
        bool quitAsked{false};
    };

    // Closes a confirmed box, shows the next one, and ends the innermost nested loop once its box
    // is confirmed.
    void advanceBoxes();
    std::optional<Clock::time_point> timerDeadline() const;
    void deadlineMayHaveChanged();
    void runHostTimer(Clock::time_point now);
    void drainWakeUps();

    int m_wakeDescriptor{-1};
    TimerSchedule m_timers;
    struct HostTimer {
        Clock::duration interval{};
        Clock::time_point due;
        std::shared_ptr<std::function<void()>> tick; // kept alive while it runs
    } m_hostTimer;
    std::function<void()> m_deadlineListener;
    std::optional<Clock::time_point> m_toldDeadline;
    NestedLoop* m_nestedLoop{nullptr};
    // The calls waiting for their box, outermost first; the first not done is the one shown.
    std::vector<BoxWait*> m_waits;
    BoxWait* m_shown{nullptr};
};

} // namespace platform
