// The timer schedule on given time points: deadlines follow the previous deadline, missed ones
// are skipped, and a tick may change the schedule under the loop's feet.

#include "backends/common/TimerSchedule.h"
#include "platform/toolkit/Timer.h"

#include <gtest/gtest.h>

#include <string>

namespace linuxtest {
namespace {

using platform::Timer;
using platform::TimerSchedule;
using namespace std::chrono_literals;

// Both timers append their letter to one log, so its text shows which ticked, how often and in
// what order. No test sleeps: the real clock is read once for the origin, and later times are
// offsets from it.
class TimerScheduleTest : public ::testing::Test {
  protected:
    TimerScheduleTest() {
        a.onTick = [this] { log += "a"; };
        b.onTick = [this] { log += "b"; };
        a.setEnabled(true);
        b.setEnabled(true);
    }
    TimerSchedule::Clock::time_point at(std::chrono::milliseconds offset) const { return start + offset; }

    TimerSchedule::Clock::time_point start = TimerSchedule::Clock::now();
    Timer a{"A", 100};
    Timer b{"B", 70};
    TimerSchedule schedule;
    std::string log;
};

TEST_F(TimerScheduleTest, NextDeadlineFollowsThePreviousOneAndSkipsMissedOnes) {
    schedule.update(a, at(0ms));
    schedule.tickDue(at(99ms));
    EXPECT_EQ(log, "");
    schedule.tickDue(at(130ms)); // late: the next deadline stays on the 100 ms grid
    EXPECT_EQ(log, "a");
    // The late tick served the 100 ms deadline, so the next is 100 + 100 = 200 ms, not 130 + 100 =
    // 230 ms.
    EXPECT_EQ(schedule.deadlineOf(a), at(200ms));
    schedule.tickDue(at(460ms)); // three deadlines missed: one tick, no burst
    EXPECT_EQ(log, "aa");
    EXPECT_EQ(schedule.deadlineOf(a), at(500ms));
    // A time equal to the deadline already counts as due.
    schedule.tickDue(at(500ms));
    EXPECT_EQ(log, "aaa");
}

TEST_F(TimerScheduleTest, DueTimersTickEarliestFirstAndOncePerRound) {
    schedule.update(a, at(0ms));
    schedule.update(b, at(0ms));
    EXPECT_EQ(schedule.nextDeadline(), at(70ms));
    // By 150 ms b has passed 70 and 140 ms and a has passed 100 ms, yet the log is "ba", not
    // "bab".
    schedule.tickDue(at(150ms));
    EXPECT_EQ(log, "ba");
}

TEST_F(TimerScheduleTest, ChangesRestartOrDropTheTimer) {
    schedule.update(a, at(0ms));
    a.setInterval(300);
    schedule.update(a, at(50ms));
    EXPECT_EQ(schedule.deadlineOf(a), at(350ms)) << "a new interval counts from the change";
    a.setEnabled(false);
    schedule.update(a, at(60ms));
    EXPECT_FALSE(schedule.deadlineOf(a));
    a.setEnabled(true);
    a.setInterval(0);
    schedule.update(a, at(70ms));
    EXPECT_FALSE(schedule.deadlineOf(a)) << "interval 0 does not tick";
    EXPECT_FALSE(schedule.nextDeadline());
}

TEST_F(TimerScheduleTest, TickMayDropTheOtherTimerOrRescheduleItself) {
    schedule.update(a, at(0ms));
    schedule.update(b, at(0ms));
    b.onTick = [this] {
        log += "b";
        // b's deadline at 70 ms comes before a's at 100 ms, so a is already due but still waiting
        // when it is forgotten.
        schedule.forget(a);
        // The update made inside the tick wins: b restarts at 150 + 70 = 220 ms, where its old
        // grid would give 210 ms.
        schedule.update(b, at(150ms));
    };
    schedule.tickDue(at(150ms));
    EXPECT_EQ(log, "b") << "a was dropped before its turn";
    EXPECT_EQ(schedule.deadlineOf(b), at(220ms));
}

} // namespace
} // namespace linuxtest
