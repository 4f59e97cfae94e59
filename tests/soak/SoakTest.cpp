// The soak's short form: twenty thousand ticks and twenty rounds of the host's calls, every picture
// load accounted for and the window consistent throughout. (Memory and time are the full soak's
// business: scripts/soak.sh.)

#include "SoakRun.h"

#include <gtest/gtest.h>

TEST(Soak, TwentyThousandTicksKeepTheWindowConsistent) {
    SoakOptions options;
    options.ticks = 20000;
    const SoakReport report = runSoak(options);
    EXPECT_EQ(report.firstInconsistency, "");
    EXPECT_EQ(report.ticks, 20000);
    EXPECT_EQ(report.rounds, 20);
}
