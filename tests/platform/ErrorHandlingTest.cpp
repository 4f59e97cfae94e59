// The two ways of going on after a failure (whatever was thrown), and the registry that components are
// created from.

#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/ErrorModes.h"
#include "platform/toolkit/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

using platform::Failure;

// Steps that throw are run through the two wrappers: one reports the failure and goes on, the
// other drops it silently, and both return whether the step ran to its end. What was thrown is
// first turned into a numbered Failure, so handlers see one type whatever the source. The timer
// and the component registry are then checked for the same containment: a tick keeps its handler's
// exception inside, and a creation that goes wrong ends in one agreed number.
TEST(ReportAndContinue, ReportsEachFailingStepAndGoesOn) {
    std::vector<Failure> reports;
    platform::ReportAndContinue step([&](const Failure& f) { reports.push_back(f); }, "XComponent");
    int reached = 0;
    EXPECT_FALSE(step([&] {
        platform::raise(platform::kOverflow);
        reached = 1; // the rest of a failing step is dropped
    }));
    EXPECT_FALSE(step([] { throw Failure(53, "File not found", "Loader"); }));
    EXPECT_TRUE(step([&] { reached = 2; }));

    EXPECT_EQ(reached, 2);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].number(), 6);
    EXPECT_EQ(reports[0].description(), "Overflow");
    EXPECT_EQ(reports[0].source(), "XComponent"); // filled in where the failure had none
    EXPECT_EQ(reports[1].source(), "Loader");     // kept where it had one
}

// The report runs while the step's failure is being handled. What the report throws itself passes
// through the step to the caller, so a report can end a whole procedure.
TEST(ReportAndContinue, AFailingReportLeavesTheProcedure) {
    platform::ReportAndContinue step([](const Failure&) { platform::raise(platform::kCantCreateObject); },
                                     "X");
    int steps = 0;
    auto procedure = [&] {
        step([] { platform::raise(platform::kOverflow); });
        ++steps; // never reached: the report's own failure is not caught a second time
    };
    try {
        procedure();
        FAIL() << "the report's failure must reach the caller";
    } catch (const Failure& failure) {
        // The caller sees the report's failure, not the overflow that led to it.
        EXPECT_EQ(failure.number(), platform::kCantCreateObject);
    }
    EXPECT_EQ(steps, 0);
}

TEST(SkipOnFailure, DropsTheStatementSilently) {
    int value = 1;
    EXPECT_FALSE(platform::skipOnFailure([&] {
        platform::raise(platform::kTypeMismatch);
        value = 2;
    }));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(platform::skipOnFailure([&] { value = 3; }));
    EXPECT_EQ(value, 3);
}

// A Failure keeps its own number, text and source. Memory exhaustion becomes 7, and other
// exceptions become 440 with their what() text, or a standard text when that is empty or the
// thrown value is no exception object at all.
TEST(ErrorModes, AnythingAStepThrowsIsAFailureOfThatStep) {
    struct {
        const char* what;
        std::function<void()> raise;
        int32_t number;
        const char* description;
        const char* source;
    } cases[] = {
        {"Failure", [] { throw Failure(53, "File not found", "Loader"); }, 53, "File not found", "Loader"},
        {"bad_alloc", [] { throw std::bad_alloc(); }, 7, "Out of memory", "XComponent"},
        {"runtime_error", [] { throw std::runtime_error("no route to 10.0.0.7"); }, 440,
         "no route to 10.0.0.7", "XComponent"},
        {"empty what()", [] { throw std::runtime_error(""); }, 440, "Automation error", "XComponent"},
        {"int", [] { throw 42; }, 440, "Automation error", "XComponent"},
    };
    for (const auto& c : cases) {
        // The same thrower runs twice, once in each wrapper, so both must recognise the same kinds
        // of exception.
        EXPECT_FALSE(platform::skipOnFailure(c.raise)) << c.what;
        std::vector<Failure> reports;
        platform::ReportAndContinue step([&](const Failure& f) { reports.push_back(f); }, "XComponent");
        EXPECT_FALSE(step(c.raise)) << c.what;
        ASSERT_EQ(reports.size(), 1u) << c.what;
        EXPECT_EQ(reports[0].number(), c.number) << c.what;
        EXPECT_EQ(reports[0].description(), c.description) << c.what;
        EXPECT_EQ(reports[0].source(), c.source) << c.what;
    }
}

TEST(ErrorModes, ATickWhoseHandlerThrowsEndsThereAndTheNextTickRuns) {
    platform::Timer timer("Timer", 500);
    timer.setEnabled(true);
    int ticks = 0;
    timer.onTick = [&] {
        // Counted before the throw, so 2 at the end proves that the handler was entered again
        // after its first failure.
        ++ticks;
        throw std::runtime_error("handler failed");
    };
    EXPECT_NO_THROW(timer.tick());
    EXPECT_NO_THROW(timer.tick());
    EXPECT_EQ(ticks, 2);
}

TEST(ComponentRegistry, CreatesByProgIdOrFailsWith429) {
    class Thing : public platform::Dispatchable {};
    platform::ComponentRegistry registry;
    registry.add("Kit.Thing", [] { return std::make_shared<Thing>(); });
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void and would not fit as a factory.
    registry.add("Kit.Broken",
                 []() -> std::shared_ptr<platform::Dispatchable> { throw Failure(7, "Out of memory"); });
    registry.add("Kit.Nothing", [] { return std::shared_ptr<platform::Dispatchable>(); });

    // Both objects live until the comparison is done, so the second cannot reuse the first one's
    // address and look equal.
    EXPECT_NE(registry.create("Kit.Thing"), registry.create("Kit.Thing")); // a new instance each time
    EXPECT_NE(registry.createAs<Thing>("Kit.Thing"), nullptr);
    // A name nobody added, a factory that throws and a factory that returns null look the same to
    // the caller. The factory's own number, 7, is not passed on.
    for (const char* progId : {"Kit.Unknown", "Kit.Broken", "Kit.Nothing"}) {
        try {
            registry.create(progId);
            ADD_FAILURE() << progId;
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), platform::kCantCreateObject) << progId;
        }
    }
    registry.remove("Kit.Thing");
    EXPECT_FALSE(registry.contains("Kit.Thing"));
}

} // namespace
