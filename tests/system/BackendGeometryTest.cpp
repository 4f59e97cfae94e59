// Linux and Win32 draw the window's controls where the toolkit's geometry puts them: Linux in window
// pixels with the frame it draws itself, Win32 in its client area inside the frame the window system
// draws. At 12 twips per pixel, where rounding a size on its own moves right and bottom edges, both
// give every control the same box, its edges the pixels nearest to its twips edges.

#include "TestHost.h"
#include "platform/toolkit/FormGeometry.h"
#include "window/StatusVariable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kTwipsPerPixel = 12;

int nearestPixel(double twips) {
    return static_cast<int>(std::nearbyint(twips / kTwipsPerPixel));
}

TEST(BackendGeometry, LinuxAndWin32GiveEveryControlTheSameBoxAt12TwipsPerPixel) {
    int movedBySizeRounding = 0;
    for (int resolution : {800, 1024, 1280}) {
        TestHost host;
        host.headless.setTwipsPerPixel(kTwipsPerPixel, kTwipsPerPixel);
        host.set(ostrel::kAufloesungVariable, int32_t(resolution));
        host.setWords(0b101, 0b100);
        host.showMe();
        platform::Form& window = host.window();
        // As the Linux backend builds it at this scale, and as the Win32 backend builds it from the form.
        const platform::FormGeometry linux(window, {kTwipsPerPixel, kTwipsPerPixel});
        const platform::FormGeometry win32(window,
                                           {window.nativeTwipsPerPixelX(), window.nativeTwipsPerPixelY()});
        const platform::PixelRect client = linux.clientRect();
        int drawn = 0;
        for (const platform::Control* control : window.controls()) {
            if (!platform::FormGeometry::isDrawn(*control)) continue;
            ++drawn;
            const std::string name = control->qualifiedName() + " at " + std::to_string(resolution);
            const platform::PixelRect painted = linux.controlRect(*control);
            const platform::PixelRect inClient = win32.controlRectInClient(*control);
            EXPECT_EQ(painted.x - client.x, inClient.x) << name;
            EXPECT_EQ(painted.y - client.y, inClient.y) << name;
            EXPECT_EQ(painted.width, inClient.width) << name;
            EXPECT_EQ(painted.height, inClient.height) << name;

            const double left = control->clientLeft();
            const double top = control->clientTop();
            EXPECT_EQ(inClient.x, nearestPixel(left)) << name;
            EXPECT_EQ(inClient.x + inClient.width, nearestPixel(left + control->width())) << name;
            EXPECT_EQ(inClient.y + inClient.height, nearestPixel(top + control->height())) << name;
            // The Win32 backend's own rounding before: each size on its own, halves away from zero.
            const long ownRight =
                std::lround(left / kTwipsPerPixel) + std::lround(control->width() / kTwipsPerPixel);
            if (ownRight != inClient.x + inClient.width) ++movedBySizeRounding;
        }
        // The picture box, the heading, two column heads, eight causes and sixteen lamps.
        EXPECT_EQ(drawn, 28) << resolution;
    }
    // The scale is one where the two ways part, so the comparison above means something.
    EXPECT_GT(movedBySizeRounding, 0);
}

} // namespace
