// What the headless backend adds to the toolkit: virtual time, window placement state, screen
// metrics, real pictures and recorded message boxes.

#include "backends/headless/HeadlessBackend.h"
#include "FailureOf.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Failure;
using platform::Timer;
namespace placement = platform::placement;

// A form with two timers; every tick is logged as "name@time".
class ClockForm : public platform::Form {
  public:
    // The intervals are only stored here. createControls reads them when the form loads, which is
    // later than construction, and again on a load after an unload, so each load builds its timers
    // with the same values.
    ClockForm(platform::HeadlessBackend& backend, int32_t fastInterval, int32_t slowInterval)
        : Form(backend, "ClockForm"), m_backend(backend), m_fast(fastInterval), m_slow(slowInterval) {}

    // Looking a timer up loads the form if it is not loaded. Timers are made anew with each load,
    // so call this again after an unload instead of keeping the reference.
    Timer& timer(const char* name) { return controlAs<Timer>(name); }
    std::vector<std::string> ticks;
    std::function<void(const char*)> onTick;
    int resizes{0};
    // When set, Form_Resize writes the design size back, as a form does that refuses to be
    // resized.
    bool keepFixedSize{false};

  protected:
    void createControls() override {
        setDesignGeometry(0, 0, 3000, 2000, kBorderFixedDialog);
        for (auto [name, interval] : {std::pair{"Fast", m_fast}, std::pair{"Slow", m_slow}}) {
            auto& timer = add(std::make_unique<Timer>(name, interval), nullptr);
            // The init-capture copies the name's pointer out of the structured binding, which
            // C++17 does not let a lambda capture directly. It points to a string literal, so it
            // stays valid after the loop.
            timer.onTick = [this, name = name] {
                ticks.push_back(std::string(name) + "@" + std::to_string(m_backend.now()));
                // The hook runs after the tick is logged, so a hook that unloads the form or
                // disables its timer still leaves that tick in the log.
                if (onTick) onTick(name);
            };
        }
    }
    void Form_Resize() override {
        ++resizes;
        if (keepFixedSize) {
            // Each write that changes the size raises a nested Resize before it returns. From 0 x
            // 0 the width write nests one call, whose height write nests another; there both
            // writes match the size held and raise nothing, which ends the recursion.
            setWidth(3000);
            setHeight(2000);
        }
    }

  private:
    platform::HeadlessBackend& m_backend;
    int32_t m_fast;
    int32_t m_slow;
};

class HeadlessBackendTest : public ::testing::Test {
  protected:
    // Googletest builds a new fixture for each test, so virtual time starts at 0 and no message is
    // left over from another test.
    platform::HeadlessBackend backend;
};

using Ticks = std::vector<std::string>;

TEST_F(HeadlessBackendTest, TimersTickOnTheirDeadlinesInDeadlineOrder) {
    ClockForm form(backend, 300, 500);
    form.timer("Fast").setEnabled(true);
    form.timer("Slow").setEnabled(true);
    backend.advance(299);
    EXPECT_TRUE(form.ticks.empty());
    // 299 + 701 = 1000, and a deadline on the last millisecond still ticks, hence Slow@1000.
    // Inside a tick now() is that tick's deadline, not the end of the advance.
    backend.advance(701);
    EXPECT_EQ(form.ticks, (Ticks{"Fast@300", "Slow@500", "Fast@600", "Fast@900", "Slow@1000"}));
    EXPECT_EQ(backend.now(), 1000);
}

TEST_F(HeadlessBackendTest, DeadlinesFollowTheFirstOneWithoutDrift) {
    ClockForm form(backend, 500, 0);
    backend.advance(123); // time before the timer starts does not count
    form.timer("Fast").setEnabled(true);
    // The steps end at 523, 773, 780 and 1780. The first deadline is 123 + 500 = 623, passed in
    // the middle of a step; counting on from the step's end at 773 would give 1273 instead of
    // 1123.
    for (int64_t step : {400, 250, 7, 1000})
        backend.advance(step);
    EXPECT_EQ(form.ticks, (Ticks{"Fast@623", "Fast@1123", "Fast@1623"}));

    // The clock stands at 1780, so the deadlines become 1980 and 2180, and the old one at 2123 is
    // dropped.
    form.timer("Fast").setInterval(200); // a new interval starts from now
    backend.advance(400);
    EXPECT_EQ(form.ticks.back(), "Fast@2180");
}

TEST_F(HeadlessBackendTest, AMinuteOfVirtualTimeGives120TicksWhateverTheSteps) {
    for (int64_t step : {60000, 1, 7, 499}) {
        // A backend for each step size restarts the clock at 0. It is declared before the form
        // because the form refers to it until destroyed.
        platform::HeadlessBackend own;
        ClockForm form(own, 500, 0);
        form.timer("Fast").setEnabled(true);
        // The last step is cut to what is left, so each run covers exactly 60000 ms: steps of 7
        // reach 59997 and end with one of 3. At 500 ms a tick that makes 120.
        for (int64_t passed = 0; passed < 60000; passed += step)
            own.advance(std::min(step, 60000 - passed));
        EXPECT_EQ(form.ticks.size(), 120u) << "steps of " << step;
        EXPECT_EQ(form.ticks.back(), "Fast@60000") << "steps of " << step;
    }
}

TEST_F(HeadlessBackendTest, ATickThatDisablesATimerStopsItsDueTicks) {
    ClockForm form(backend, 300, 300);
    form.timer("Fast").setEnabled(true);
    form.timer("Slow").setEnabled(true);
    // Both timers are due at 300. Fast ticks first and disables Slow, whose tick at that same
    // moment must then be skipped.
    form.onTick = [&](const char* name) {
        if (std::string(name) == "Fast") form.timer("Slow").setEnabled(false);
    };
    backend.advance(900);
    EXPECT_EQ(form.ticks, (Ticks{"Fast@300", "Fast@600", "Fast@900"}));

    form.onTick = [&](const char* name) { form.timer(name).setEnabled(false); }; // itself
    // From 900 the fourth tick comes at 1200 and disables its own timer, so 1500 and 1800 pass
    // without one.
    backend.advance(900);
    EXPECT_EQ(form.ticks.size(), 4u);
}

TEST_F(HeadlessBackendTest, ATickThatUnloadsTheFormEndsItsTimers) {
    ClockForm form(backend, 200, 300);
    form.timer("Fast").setEnabled(true);
    form.timer("Slow").setEnabled(true);
    form.onTick = [&](const char*) { form.unload(); };
    // The unload happens inside this call, at 200. The clock still runs on to 5000, which is why
    // the timer enabled below first ticks at 5300.
    backend.advance(5000);
    EXPECT_EQ(form.ticks, (Ticks{"Fast@200"}));
    EXPECT_FALSE(form.isLoaded());

    form.onTick = nullptr;
    form.timer("Slow").setEnabled(true); // loads the form anew, with fresh timers
    backend.advance(300);
    EXPECT_EQ(form.ticks.back(), "Slow@5300");
}

TEST_F(HeadlessBackendTest, MessageBoxesAreRecordedAndTheModalLoopKeepsTicking) {
    ClockForm form(backend, 500, 0);
    form.timer("Fast").setEnabled(true);
    std::vector<std::string> seen;
    // The hook stands in for the time a person leaves the box open: it runs inside messageBox, so
    // Fast's deadline at 500 passes before that call returns.
    backend.whileMessageBoxOpen = [&](const std::string& prompt) {
        seen.push_back(prompt);
        backend.advance(500);
    };
    backend.messageBox("Picture 'x.gif' can not be loaded !");
    EXPECT_EQ(backend.messages(), std::vector<std::string>{"Picture 'x.gif' can not be loaded !"});
    EXPECT_EQ(seen, backend.messages());
    EXPECT_EQ(form.ticks, (Ticks{"Fast@500"}));
}

TEST_F(HeadlessBackendTest, MetricsAreThoseSet) {
    // Different values for the two axes show up a mix-up of X and Y.
    backend.setTwipsPerPixel(12, 10);
    EXPECT_EQ(backend.screenTwipsPerPixelX(), 12.0f);
    EXPECT_EQ(backend.screenTwipsPerPixelY(), 10.0f);
    EXPECT_EQ(backend.nativeTwipsPerPixelX(), 12.0f);
}

TEST_F(HeadlessBackendTest, PlacementShowsTopmostWithoutActivatingAndResizesAtOnce) {
    ClockForm form(backend, 500, 0);
    ClockForm other(backend, 500, 0);
    intptr_t handle = form.hWnd();
    EXPECT_NE(handle, 0);
    EXPECT_NE(other.hWnd(), handle);
    form.keepFixedSize = true;

    // Position and size are in pixels here, while the form's properties are in twips: at 15 twips
    // per pixel 713 becomes 10695. Without kNoSize the 0 x 0 is taken as a real size.
    form.setWindowPos(handle, placement::kTopmost, 713, 557, 0, 0,
                      placement::kShowWindow | placement::kNoActivate);
    // The 0 x 0 size reached the model and its Resize, which restored the fixed size, before the
    // call returned.
    EXPECT_GT(form.resizes, 0);
    EXPECT_EQ(form.width(), 3000.0f);
    EXPECT_EQ(form.left(), 713.0f * 15);
    EXPECT_EQ(form.top(), 557.0f * 15);
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(form.peer()->isTopmost());
    EXPECT_FALSE(form.peer()->isActivated());
    // A form accepts only its own window's handle.
    EXPECT_EQ(failureOf([&] { form.setWindowPos(handle + 100, placement::kTopmost, 0, 0, 0, 0, 0); }),
              platform::kInvalidProcedureCall);

    form.setVisible(false);
    form.setVisible(true); // a plain show activates
    EXPECT_TRUE(form.peer()->isActivated());
    EXPECT_FALSE(other.peer()->isTopmost());
}

TEST_F(HeadlessBackendTest, TheTopmostBandFollowsInsertAfterUnlessTheZOrderIsKept) {
    ClockForm form(backend, 500, 0);
    const intptr_t handle = form.hWnd();
    struct {
        intptr_t insertAfter;
        uint32_t flags;
        bool topmostAfter;
    } steps[] = {
        {placement::kTopmost, placement::kNoZOrder, false}, // the order is kept: still not topmost
        {placement::kTopmost, 0, true},                     // into the band
        {0, 0, true},                                       // behind a window (none here): stays in the band
        {placement::kNotTopmost, placement::kNoZOrder, true}, // the order is kept: still topmost
        {placement::kNotTopmost, 0, false},                   // out of the band
    };
    // The steps act on one window and each starts from the band the step before left it in, so
    // their order matters: the fourth can only show "still topmost" because the second put it
    // there.
    for (const auto& step : steps) {
        form.setWindowPos(handle, step.insertAfter, 0, 0, 0, 0,
                          step.flags | placement::kNoMove | placement::kNoSize | placement::kNoActivate);
        EXPECT_EQ(form.peer()->isTopmost(), step.topmostAfter)
            << "insert after " << step.insertAfter << ", flags " << step.flags;
    }
}

TEST_F(HeadlessBackendTest, MovingWithoutShowingLeavesVisibilityAlone) {
    ClockForm form(backend, 500, 0);
    form.hWnd();
    // kNoSize makes the 0 x 0 count for nothing, so no Resize is raised; 10 pixels at 15 twips
    // give the left of 150.
    form.setWindowPos(form.hWnd(), 0, 10, 20, 0, 0, placement::kNoSize | placement::kNoActivate);
    EXPECT_EQ(form.left(), 150.0f);
    EXPECT_EQ(form.width(), 3000.0f);
    EXPECT_EQ(form.resizes, 0);
    EXPECT_FALSE(form.visible());
    EXPECT_FALSE(form.peer()->isTopmost());
    EXPECT_FALSE(form.peer()->isActivated());
}

} // namespace
