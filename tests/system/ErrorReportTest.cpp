// Failures of the module's helpers reach the host's error-message service, never the host's call.

#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, TheFirstReportCreatesTheServiceAndLaterOnesReuseIt) {
    TestHost host;
    host.faults.switchOn("metrics"); // two failing steps in one start-up
    host.call("ShowMe");
    // Both reports are indexed below, so the test must end here when there are fewer than two.
    ASSERT_GE(host.reports().size(), 2u);
    EXPECT_TRUE(host.reports()[0].firstReport);
    EXPECT_FALSE(host.reports()[1].firstReport);
    EXPECT_EQ(host.global().FehlerZaehler, static_cast<int16_t>(host.reports().size()));
}

TEST(ErrorReport, AnUndeliverableReportIsDroppedAndTheStartUpGoesOn) {
    TestHost host;
    // With creation failing, the report on the Null resolution is lost and the counter stays 0,
    // which is why the later MeldeFehler creates the service anew.
    host.faults.switchOn("errors.create");
    host.set("parameter<.aufloesung>", platform::Variant::null());
    host.set("Ch-1.param_client<.arabisch>", int32_t(1));
    host.call("ShowMe");
    // The steps after the failing one still ran: metrics, factors and the right-to-left switch.
    EXPECT_EQ(host.global().TwipPixX, 15.0f);
    EXPECT_EQ(host.global().FaktorY, 1.0f);
    EXPECT_TRUE(host.global().Arabisch);
    EXPECT_EQ(host.window().height(), 5385.0f);
    EXPECT_EQ(host.global().FehlerZaehler, 0);
    EXPECT_TRUE(host.reports().empty());

    host.faults.switchOff("errors.create");
    host.global().MeldeFehler(6, "Overflow", "XOstrelHeader_Check", "PosObjekt");
    ASSERT_EQ(host.reports().size(), 1u);
    EXPECT_TRUE(host.reports()[0].firstReport); // the service is created anew
}

TEST(ErrorReport, AFailingCallLeavesTheCounterSoTheNextReportCreatesAgain) {
    TestHost host;
    // Here the fault is in the call to the service, not in its creation. A report that was not
    // delivered is not counted, so the counter is 0 and the next report is a first one again.
    host.faults.switchOn("errors.call");
    host.global().MeldeFehler(6, "Overflow", "XOstrelHeader_Check", "PosObjekt");
    EXPECT_EQ(host.global().FehlerZaehler, 0);
    host.faults.switchOff("errors.call");
    host.global().MeldeFehler(6, "Overflow", "XOstrelHeader_Check", "PosObjekt");
    ASSERT_EQ(host.reports().size(), 1u);
    EXPECT_TRUE(host.reports()[0].firstReport);
    EXPECT_EQ(host.global().FehlerZaehler, 1);
}

TEST(ErrorReport, AtTheCounterLimitReportsAreStillDeliveredAndNothingFails) {
    TestHost host;
    host.global().MeldeFehler(11, "Division by zero", "XOstrelHeader_Check", "PosObjekt");
    // 32767 is the largest int16_t, so counting one more report would overflow. The counter stays
    // there instead, and as it is not 0 the next report does not pass for a first one.
    host.global().FehlerZaehler = 32767;
    host.global().MeldeFehler(6, "Overflow", "XOstrelHeader_Check", "HoleAufloesung");
    ASSERT_EQ(host.reports().size(), 2u);
    EXPECT_FALSE(host.reports()[1].firstReport);
    EXPECT_EQ(host.reports()[1].procedure, "HoleAufloesung");
    EXPECT_EQ(host.global().FehlerZaehler, 32767);
}

} // namespace
