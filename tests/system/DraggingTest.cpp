// The operator drags the window by any of its parts with the left button.

#include "TestHost.h"

#include <gtest/gtest.h>

namespace {

TEST(Dragging, APressAndALeftButtonMoveShiftTheWindowByTheOffset) {
    TestHost host;
    host.call("Werte", 900, 700);
    ostrel::CheckForm& w = host.window();
    platform::Control& panel = w.control("PicBox");
    panel.mouseDown(1, 0, 1200, 900);
    panel.mouseMove(1, 0, 1260, 870);
    EXPECT_EQ(w.top(), 2235.0f - 30); // from the pixel nearest the top of the band, 2240
    EXPECT_EQ(w.left(), 0.0f + 60);
    EXPECT_EQ(w.letztLeft(), 0); // dragging is not a placement

    host.call("Werte", 900, 700);
    EXPECT_EQ(w.left(), 0.0f);
    EXPECT_EQ(w.top(), 2235.0f);
}

TEST(Dragging, OnlyTheLeftButtonAloneDrags) {
    TestHost host;
    host.call("ShowMe");
    ostrel::CheckForm& w = host.window();
    w.control("Aktuell", 3).mouseDown(2, 0, 100, 100); // a right press replaces the anchor
    EXPECT_EQ(w.mausX(), 100.0f);
    for (int16_t button : {int16_t(2), int16_t(3), int16_t(4)})
        w.control("Aktuell", 3).mouseMove(button, 0, 400, 400);
    EXPECT_EQ(w.left(), 10695.0f);
    EXPECT_EQ(w.top(), 8355.0f);
}

TEST(Dragging, EveryPartOfTheWindowDragsAgainstTheLastAnchor) {
    TestHost host;
    host.call("ShowMe");
    ostrel::CheckForm& w = host.window();
    w.mouse.onMouseDown(1, 0, 15, 15); // pressed on the window's own rim
    w.control("BeschriftungFehler", 5).mouseMove(1, 0, 30, 45);
    w.control("Überschrift").mouseMove(1, 0, 30, 45);
    EXPECT_EQ(w.left(), 10695.0f + 30);
    EXPECT_EQ(w.top(), 8355.0f + 60);
}

} // namespace
