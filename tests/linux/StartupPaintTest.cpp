// A window's start-up draws it once: the back buffer is drawn while the window manager maps the
// window, and the exposure that follows only shows it. Skipped without DISPLAY.

#include "ShowOnScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace linuxtest {
namespace {

struct StartupCase {
    const char* what;
    // Done to the loaded form before it shows.
    std::function<void(OnScreen&)> before;
};

class StartupPaintTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupPaintTest, AWindowShownDrawsOnceAndItsPixelsReachTheScreen) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    OnScreen shown;
    GetParam().before(shown);
    ASSERT_TRUE(shown.show()) << "the window did not appear";

    EXPECT_EQ(shown.peer().paintedPixels(), 300 * 200) << "the whole window is drawn exactly once";
    std::vector<uint32_t> pixels = shown.session.pixels(shown.window(), 300, 200);
    EXPECT_EQ(pixels[100 * 300 + 100], 0xE00000u) << "what was drawn is not shown";
    EXPECT_EQ(pixels[150 * 300 + 200], 0xA0C0E0u) << "the panel is not shown";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPaintTest,
    ::testing::Values(StartupCase{"AsLoaded", [](OnScreen&) {}},
                      // A new window takes the back buffer the last one left: it shows its own pixels.
                      StartupCase{"AfterAnotherWindowWentAway",
                                  [](OnScreen& shown) {
                                      shown.form().lamp(1).setPicture(solidPicture(0xFF0000E0));
                                      ASSERT_TRUE(shown.show());
                                      shown.reopen();
                                  }}),
    [](const ::testing::TestParamInfo<StartupCase>& param) { return std::string(param.param.what); });

} // namespace
} // namespace linuxtest
