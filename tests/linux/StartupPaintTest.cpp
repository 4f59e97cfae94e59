// A window's start-up draws it once: the back buffer is drawn while the window manager maps the
// window, and the exposure that follows only shows it. Skipped without DISPLAY.

#include "ShowOnScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace linuxtest {
namespace {

TEST(StartupPaintTest, AWindowShownDrawsOnceAndItsPixelsReachTheScreen) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs this on a private X server";
    OnScreen shown;
    ASSERT_TRUE(shown.show()) << "the window did not appear";

    EXPECT_EQ(shown.peer().paintedPixels(), 300 * 200) << "the whole window is drawn exactly once";
    EXPECT_EQ(shown.session.pixels(shown.window(), 300, 200)[100 * 300 + 100], 0xE00000u)
        << "what was drawn is not shown";
}

} // namespace
} // namespace linuxtest
