// The window at other pixel densities: 12 twips per pixel (120 dpi) and 7.5 (192 dpi) as well as the
// layout's own 15, on each panel width. Its controls stay inside it, it stays on the panel's screen,
// and it keeps clear of arrows at stations on both sides and both heights of the machine picture.

#include "TestHost.h"
#include "display/MGlobal.h"
#include "platform/toolkit/FormGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct Density {
    float twipsPerPixel;
    int resolution;
};

std::string named(const Density& d) {
    return std::to_string(d.twipsPerPixel) + " twips per pixel at " + std::to_string(d.resolution);
}

class DensityTest : public ::testing::TestWithParam<Density> {
  protected:
    void SetUp() override {
        host.headless.setTwipsPerPixel(GetParam().twipsPerPixel, GetParam().twipsPerPixel);
        host.set(ostrel::kAufloesungVariable, int32_t(GetParam().resolution));
        host.setWords(0xFF, 0xFF);
    }
    platform::FormGeometry geometry() {
        const float d = GetParam().twipsPerPixel;
        return platform::FormGeometry(host.window(), {d, d});
    }
    TestHost host;
};

TEST_P(DensityTest, EveryControlLiesInsideTheWindow) {
    host.showMe();
    const platform::FormGeometry g = geometry();
    const platform::PixelRect client = g.clientRect();
    for (const platform::Control* control : host.window().controls()) {
        if (!platform::FormGeometry::isDrawn(*control)) continue;
        platform::PixelRect box = g.controlRect(*control);
        // The heading's box runs past the window's right edge in the design itself: its start must lie
        // inside.
        if (control->name() == "Überschrift")
            box.width = std::min(box.width, client.x + client.width - box.x);
        EXPECT_EQ(box.intersected(client), box) << control->qualifiedName() << ", " << named(GetParam());
    }
    EXPECT_TRUE(host.reports().empty());
}

TEST_P(DensityTest, TheWindowStandsOnTheScreenAndClearOfTheArrow) {
    const Density& d = GetParam();
    const int width = d.resolution;
    const int height = ostrel::VertikalePixel(static_cast<int16_t>(d.resolution));
    // Stations near the four corners of the machine picture, and in its middle rows.
    const int xs[] = {width / 10, width - width / 10};
    const int ys[] = {height / 5, height / 2, height - height / 5};
    for (int x : xs) {
        for (int y : ys) {
            host.call("Werte", x, y);
            platform::Form& w = host.window();
            const int left = platform::twipsToPixels(w.left(), d.twipsPerPixel);
            const int top = platform::twipsToPixels(w.top(), d.twipsPerPixel);
            const platform::PixelRect window{left, top, geometry().windowWidth(), geometry().windowHeight()};
            const platform::PixelRect screen{0, 0, width, height};
            const std::string where =
                "arrow " + std::to_string(x) + "," + std::to_string(y) + ", " + named(d);
            EXPECT_EQ(window.intersected(screen), window) << where;
            EXPECT_FALSE(window.contains(x, y)) << where;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Densities, DensityTest,
                         ::testing::Values(Density{15, 800}, Density{15, 1024}, Density{15, 1280},
                                           Density{12, 800}, Density{12, 1024}, Density{12, 1280},
                                           Density{7.5f, 800}, Density{7.5f, 1024}, Density{7.5f, 1280}));

// The band in the screen's twips at 120 dpi, and the right edge as before: 1024 x 12 - 8505 x 0.8.
TEST(DensityValues, At12TwipsPerPixelTheBandEndsWhereItEndsOnTheScreen) {
    TestHost host;
    host.headless.setTwipsPerPixel(12, 12);
    host.set(ostrel::kAufloesungVariable, int32_t(1024));
    host.setWords(0, 0);
    host.call("Werte", 100, 100);
    EXPECT_EQ(host.window().letztLeft(), 5484);
    EXPECT_EQ(host.window().letztTop(), 4205); // 13740 x 0.75 x 12 / 15 - 5385 x 0.75, was 6266
}

} // namespace
