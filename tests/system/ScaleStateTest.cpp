// The display scale state as the window's start-up computes it from the host's variables.

#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

// Checks the scale state that opening the window leaves in the library's global object:
// resolution, its text, the two factors, twips per pixel and the right-to-left flag. A test sets a
// host variable or switches on a fault, calls ShowMe to run the start-up, and then reads the state
// and the error reports. The table holds values that are accepted or replaced without a report,
// and the failure tests hold those that raise one. The state outlives the window, so a second
// start-up begins with what the first one left.
struct ResolutionCase {
    const char* what;
    platform::Variant configured;
    int16_t aufloesung;
    const char* text;
    float faktorX;
    float faktorY;
};

class ScaleState : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ScaleState, FollowsTheConfiguredResolution) {
    const ResolutionCase& c = GetParam();
    TestHost host;
    host.set("parameter<.aufloesung>", c.configured);
    host.call("ShowMe");
    const ostrel::MGlobal& g = host.global();
    EXPECT_EQ(g.Aufloesung, c.aufloesung) << c.what;
    EXPECT_EQ(g.AufloesungStr, c.text) << c.what;
    EXPECT_EQ(g.FaktorX, c.faktorX) << c.what;
    EXPECT_EQ(g.FaktorY, c.faktorY) << c.what;
    EXPECT_EQ(g.TwipPixX, 15.0f);
    EXPECT_TRUE(host.reports().empty()) << c.what;
}

// FaktorX is the resolution divided by the design width of 1280: 800 / 1280 = 0.625 and 1152 /
// 1280 = 0.9. Values outside 800 to 1280 fall back to 1280, so nothing is ever enlarged.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleState,
    ::testing::Values(ResolutionCase{"800", int32_t(800), 800, "800", 0.625f, 0.5859375f},
                      ResolutionCase{"1024", int32_t(1024), 1024, "1024", 0.8f, 0.75f},
                      ResolutionCase{"1024 as text", platform::Variant(" 1024 "), 1024, "1024", 0.8f, 0.75f},
                      ResolutionCase{"1023.5 rounds to even", 1023.5, 1024, "1024", 0.8f, 0.75f},
                      ResolutionCase{"1280", int32_t(1280), 1280, "1280", 1.0f, 1.0f},
                      ResolutionCase{"above the design", int32_t(1600), 1280, "1280", 1.0f, 1.0f},
                      ResolutionCase{"below 800", int32_t(640), 1280, "1280", 1.0f, 1.0f},
                      ResolutionCase{"empty", platform::Variant(), 1280, "1280", 1.0f, 1.0f},
                      // Outside the table on a first start: FaktorY takes FaktorX, not 0.
                      ResolutionCase{"1152", int32_t(1152), 1152, "1152", 0.9f, 0.9f}));

TEST(ScaleStateFailures, ANullResolutionIsReportedOnceAndTheLayoutStaysUnscaled) {
    TestHost host;
    // Null is not the same as empty: an empty value gives 1280 silently, Null gives 1280 with a
    // report.
    host.set("parameter<.aufloesung>", platform::Variant::null());
    host.call("ShowMe");
    EXPECT_EQ(host.global().Aufloesung, 1280);
    ASSERT_EQ(host.reports().size(), 1u);
    const platform::ErrorReport& r = host.reports()[0];
    EXPECT_EQ(r.number, 94);
    EXPECT_EQ(r.description, "Invalid use of Null");
    EXPECT_EQ(r.source, "XOstrelHeader_Check");
    EXPECT_EQ(r.procedure, "HoleAufloesung");
    EXPECT_TRUE(r.firstReport);
}

TEST(ScaleStateFailures, ALaterFailingReadKeepsThePreviousResolution) {
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(1024));
    host.call("ShowMe");
    // The resolution is read when the window starts up, so it has to be closed before the bad
    // value can have an effect. The 1024 that stays comes from the first opening, not from the
    // fallback to 1280.
    host.closeMe();
    host.set("parameter<.aufloesung>", "no number");
    host.call("ShowMe"); // reopening runs the start-up again
    EXPECT_EQ(host.global().Aufloesung, 1024);
    ASSERT_EQ(host.reports().size(), 1u);
    EXPECT_EQ(host.reports()[0].number, 13);
}

TEST(ScaleStateFailures, UnreadableMetricsAreReportedAndLeaveZero) {
    TestHost host;
    host.faults.switchOn("metrics");
    host.call("ShowMe");
    EXPECT_EQ(host.global().TwipPixX, 0.0f);
    EXPECT_EQ(host.global().TwipPixY, 0.0f);
    // Only the first two reports are pinned down; later steps that work with the zero metrics may
    // add their own.
    ASSERT_GE(host.reports().size(), 2u);
    EXPECT_EQ(host.reports()[0].procedure, "HoleAufloesung");
    EXPECT_EQ(host.reports()[1].procedure, "HoleAufloesung");
}

TEST(ScaleStateRightToLeft, TheClientSwitchSetsArabisch) {
    struct {
        platform::Variant value;
        bool arabisch;
    } cases[] = {{int32_t(1), true}, {int32_t(0), false}, {platform::Variant(), false}, {"True", true}};
    for (auto& c : cases) {
        // A fresh host per value, because a flag left over from the case before could hide a read
        // that sets nothing.
        TestHost host;
        host.set("Ch-1.param_client<.arabisch>", c.value);
        host.call("ShowMe");
        EXPECT_EQ(host.global().Arabisch, c.arabisch);
        EXPECT_TRUE(host.reports().empty());
    }
}

} // namespace
