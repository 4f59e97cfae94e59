// Placement beside the fault arrow: each axis puts the window on the side with more room.

#include "TestHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The window stands at the whole pixel nearest the place it is given (15 twips per pixel).
float onPixel(float twips) {
    return std::nearbyint(twips / 15) * 15;
}

struct ArrowCase {
    int resolution;
    int x, y;
    float left, top;
};

class Placement : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(Placement, WerteStandsTheWindowBesideTheArrow) {
    const ArrowCase& c = GetParam();
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(c.resolution));
    host.call("Werte", c.x, c.y);
    EXPECT_EQ(host.window().left(), onPixel(c.left)) << c.x << "," << c.y;
    EXPECT_EQ(host.window().top(), onPixel(c.top)) << c.x << "," << c.y;
    EXPECT_EQ(host.window().letztLeft(), static_cast<int16_t>(c.left));
    EXPECT_EQ(host.window().letztTop(), static_cast<int16_t>(c.top));
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, Placement,
    ::testing::Values(ArrowCase{1280, 0, 0, 10695, 8355}, ArrowCase{1280, 300, 500, 10695, 8355},
                      ArrowCase{1280, 900, 700, 0, 2240}, ArrowCase{1280, 1280, 1024, 0, 2240},
                      ArrowCase{1280, 595, 0, 10695, 8355}, // a tie goes to the right edge
                      ArrowCase{1280, 596, 0, 0, 8355}, ArrowCase{1280, 0, 577, 10695, 8355},
                      ArrowCase{1280, 0, 578, 10695, 2240},
                      ArrowCase{1280, 900, 100, 0, 8355}, // left edge and bottom of the band at once
                      // 15360 - 8505 x 0.8 (as a single) = 8556; bottom 10305 - 5385 x 0.75 = 6266
                      ArrowCase{1024, 0, 0, 8556, 6266},
                      // 2240 x 0.5859375 = 1312.5 gives 1312 (half to even)
                      ArrowCase{800, 700, 600, 0, 1312}, ArrowCase{800, 0, 0, 6684, 4896}));

TEST(PlacementMoves, TheFirstWindowStandsForTheArrowAtTheOrigin) {
    TestHost host;
    host.call("ShowMe", 900, 700);
    // ShowMe places nothing: the start-up placed the window for (0, 0) before the values came.
    EXPECT_EQ(host.window().left(), 10695.0f);
    EXPECT_EQ(host.window().top(), 8355.0f);
    EXPECT_EQ(host.window().platzierungen(), 1);
    host.call("Werte", 900, 700);
    EXPECT_EQ(host.window().left(), 0.0f);
    EXPECT_EQ(host.window().top(), 2235.0f); // the top of the band, 2240, at its pixel
    EXPECT_EQ(host.window().platzierungen(), 2);
}

TEST(PlacementMoves, TheSameArrowAgainMovesNothingButADraggedWindowComesBack) {
    TestHost host;
    host.call("Werte", 900, 100); // left edge, bottom of the band: 0, 8355, both whole pixels
    long moves = host.window().platzierungen();
    host.call("Werte", 900, 100);
    EXPECT_EQ(host.window().platzierungen(), moves);

    host.window().setLeft(3000); // the operator dragged it
    host.call("ShowMe", 900, 100);
    EXPECT_EQ(host.window().left(), 3000.0f); // ShowMe leaves it where it is
    host.call("Werte", 900, 100);
    EXPECT_EQ(host.window().left(), 0.0f);
    EXPECT_EQ(host.window().platzierungen(), moves + 1);

    // The top of the band, 2240, lies between two pixels: the window never stands exactly there,
    // so every Werte places it again (to the same pixel).
    host.call("Werte", 900, 700);
    host.call("Werte", 900, 700);
    EXPECT_EQ(host.window().top(), 2235.0f);
    EXPECT_EQ(host.window().platzierungen(), moves + 3);
}

} // namespace
