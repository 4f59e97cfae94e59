// Whatever a host's service throws is a failure of the step that called it; nothing reaches the
// host's call or the timer's tick.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// raise throws the exception under test; number and description are what the report must then
// carry.
struct ThrowCase {
    const char* what;
    std::function<void()> raise;
    int32_t number;
    const char* description;
};

// The runtime_error keeps its what() text under 440, bad_alloc becomes 7 with a fixed text, and
// the thrown int, which has no text to pass on, gets 440 with a general one.
const ThrowCase kThrows[] = {
    {"runtime_error", [] { throw std::runtime_error("controller 10.0.0.7 does not answer"); }, 440,
     "controller 10.0.0.7 does not answer"},
    {"bad_alloc", [] { throw std::bad_alloc(); }, 7, "Out of memory"},
    {"not a std::exception", [] { throw 42; }, 440, "Automation error"},
};

TEST(HostServiceExceptions, AVariableServiceThatThrowsOnEveryReadFailsItsStepsOnly) {
    for (const ThrowCase& c : kThrows) {
        TestHost host;
        host.hookedVariables = std::make_shared<HookedVariables>(host.kit.variables());
        host.hookedVariables->beforeRead = [&](const std::string&) { c.raise(); };
        EXPECT_NO_THROW(host.call("ShowMe")) << c.what;
        // The refresh ticks read through the throwing hook too. Their failures go unreported: the
        // count below stays at the two reads of the start-up.
        EXPECT_NO_THROW(host.headless.advance(1000)) << c.what;
        EXPECT_NO_THROW(host.call("Werte", 900, 700)) << c.what;
        EXPECT_NO_THROW(host.closeMe()) << c.what;

        EXPECT_EQ(host.window().letztLeft(), 0) << c.what; // Werte still placed the window
        // The two reads of the start-up are reported with the exception as the platform's failure.
        ASSERT_EQ(host.reports().size(), 2u) << c.what;
        for (const auto& report : host.reports()) {
            EXPECT_EQ(report.number, c.number) << c.what;
            EXPECT_EQ(report.description, c.description) << c.what;
            EXPECT_EQ(report.source, "XOstrelHeader_Check") << c.what;
            EXPECT_EQ(report.procedure, "HoleAufloesung") << c.what;
        }
    }
}

TEST(HostServiceExceptions, AStatusReadThatRunsOutOfMemoryOnceCostsOneRefreshNotTheLamps) {
    TestHost host;
    host.hookedVariables = std::make_shared<HookedVariables>(host.kit.variables());
    host.setWords(0, 0);
    host.call("ShowMe");
    bool thrown = false;
    // Hooked in after ShowMe, so the start-up and the first lamps are undisturbed. The flag limits
    // the failure to a single read, which lets the next tick succeed.
    host.hookedVariables->beforeRead = [&](const std::string& name) {
        if (name == TestHost::word("aktuell") && !thrown) {
            thrown = true;
            throw std::bad_alloc();
        }
    };
    // 5 is binary 101, lamps 0 and 2, hence "10100000"; 4 is binary 100, lamp 2, hence "00100000".
    // After the failing tick Aktuell still shows the earlier 0, while Ausloeser already shows its
    // new word.
    host.setWords(5, 4);
    EXPECT_NO_THROW(host.headless.advance(500)); // the tick's current-state read fails
    EXPECT_TRUE(thrown);
    EXPECT_EQ(host.lamps("Aktuell"), "00000000");
    EXPECT_EQ(host.lamps("Ausloeser"), "00100000");
    host.headless.advance(500);
    EXPECT_EQ(host.lamps("Aktuell"), "10100000");
}

TEST(HostServiceExceptions, AnErrorMessageServiceThatThrowsLosesTheReportAndTheStartUpGoesOn) {
    class Throwing : public platform::Dispatchable {
      public:
        platform::Variant call(std::string_view, std::span<platform::Variant* const>) override {
            throw std::runtime_error("report log is full");
        }
    };
    struct {
        const char* what;
        platform::ComponentRegistry::Factory factory;
    } cases[] = {
        {"its call throws", [] { return std::make_shared<Throwing>(); }},
        {"its creation throws", []() -> std::shared_ptr<platform::Dispatchable> { throw std::bad_alloc(); }},
    };
    for (const auto& c : cases) {
        TestHost host;
        // The kit has registered its own service under this ProgID, so that one goes before the
        // throwing factory takes its place. Both steps precede ShowMe, whose start-up makes the
        // report.
        host.components.remove(platform::progid::kErrorMessages);
        host.components.add(platform::progid::kErrorMessages, c.factory);
        host.set("parameter<.aufloesung>", platform::Variant::null()); // a failing step to report
        host.set("Ch-1.param_client<.arabisch>", int32_t(1));
        EXPECT_NO_THROW(host.call("ShowMe")) << c.what;
        // The steps after the failing one still ran.
        EXPECT_EQ(host.global().TwipPixX, 15.0f) << c.what;
        EXPECT_TRUE(host.global().Arabisch) << c.what;
        // Nothing was delivered, so nothing is counted, whether the call or the creation threw.
        EXPECT_EQ(host.global().FehlerZaehler, 0) << c.what;
        EXPECT_TRUE(host.window().visible()) << c.what;
        // lamps() gives '?' for a missing or unexpected picture, so eight zeros show that the off
        // pictures were loaded despite the failure.
        EXPECT_EQ(host.lamps("Aktuell"), "00000000") << c.what;
    }
}

} // namespace
