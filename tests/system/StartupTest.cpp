// The window's start-up: fixed size, panel, control scaling, label texts, topmost without focus.

#include "TestHost.h"
#include "window/CheckFormControls.h"

#include <gtest/gtest.h>

namespace {

// Without an index this finds a single control; the members of a control array need theirs, from
// 0.
platform::KitLabel& label(TestHost& host, const char* name, int16_t index = platform::Control::kNoIndex) {
    return host.window().controlAs<platform::KitLabel>(name, index);
}

// Sizes are in twips. panelLeft is also the expected top, since the panel is inset by the same
// amount on both axes.
struct LayoutCase {
    int resolution;
    float width, height;
    float panelLeft, panelWidth, panelHeight;
    const char* headingClass;
    const char* labelClass;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, TheWindowAndItsControlsFitTheResolution) {
    const LayoutCase& c = GetParam();
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(c.resolution));
    host.call("ShowMe");
    ostrel::CheckForm& w = host.window();
    EXPECT_EQ(w.width(), c.width);
    EXPECT_EQ(w.height(), c.height);
    EXPECT_EQ(w.borderStyle(), 3);
    const platform::Control& panel = w.control("PicBox");
    EXPECT_EQ(panel.left(), c.panelLeft);
    EXPECT_EQ(panel.top(), c.panelLeft);
    EXPECT_EQ(panel.width(), c.panelWidth);
    EXPECT_EQ(panel.height(), c.panelHeight);
    EXPECT_EQ(label(host, "Überschrift").fontClass(), c.headingClass);
    EXPECT_EQ(label(host, "Beschriftung", 0).fontClass(), c.labelClass);
    // The last cause label stands for its whole array: a scaling loop that stopped early would
    // miss it.
    EXPECT_EQ(label(host, "BeschriftungFehler", 7).fontClass(), c.labelClass);
    // Rows 2 to 7 follow rows 0 and 1 at their pitch on this screen.
    float top0 = w.control("BeschriftungFehler", 0).top();
    float pitch = w.control("BeschriftungFehler", 1).top() - top0;
    for (int16_t i = 2; i < 8; ++i)
        EXPECT_EQ(w.control("BeschriftungFehler", i).top(), top0 + pitch * i);
    EXPECT_TRUE(host.reports().empty());
}

// Widths scale with the panel width, heights with its height, both against 1280 x 1024. For 1024 x
// 768 that is 8505 x 0.8 = 6804 and 5385 x 0.75 = 4038.75; for 800 x 600 the factors are 0.625 and
// 0.5859375. The panel is 195 twips smaller than the window at 1280 and 165 smaller at the other
// two.
INSTANTIATE_TEST_SUITE_P(Resolutions, Layout,
                         ::testing::Values(LayoutCase{1280, 8505, 5385, 45, 8310, 5190, "LSU18", "LSU14"},
                                           LayoutCase{1024, 6804, 4038.75f, 30, 6804 - 165, 4038.75f - 165,
                                                      "LSU13", "LSU10"},
                                           LayoutCase{800, 5315.625f, 3155.2734f, 30, 5315.625f - 165,
                                                      3155.2734f - 165, "LSU10", "LSU8"}));

TEST(Startup, TheWindowIsShownTopmostWithoutTakingTheFocus) {
    TestHost host;
    host.call("ShowMe");
    ostrel::CheckForm& w = host.window();
    EXPECT_TRUE(w.visible());
    // An ASSERT, because the next two lines go through the peer and must not run on a null one.
    ASSERT_NE(w.peer(), nullptr);
    EXPECT_TRUE(w.peer()->isTopmost());
    EXPECT_FALSE(w.peer()->isActivated());
    // The arrow at (0, 0) sends the window to the right edge: 1280 x 15 - 8505 = 10695.
    EXPECT_EQ(w.letztLeft(), 10695);
    EXPECT_EQ(w.letztTop(), 8355);
    EXPECT_TRUE(host.window().controlAs<platform::Timer>("Timer").enabled());
}

// A text is usable if it is neither absent, empty nor begun with '@'. An '@' further in is
// ordinary text, as in "Ende @ Stellung". Causes 0, 1 and 2 take their texts from keys 30, 31 and
// 32; the second column heading and cause 7 have no entry at all and so show the default too.
TEST(Startup, LabelsWithoutAUsableTextGetTheirGermanDefault) {
    TestHost host;
    host.kit.language().set("@PLCStatus.20", "Stop diagnosis");
    host.kit.language().set("@PLCStatus.30", "");
    host.kit.language().set("@PLCStatus.31", "Ende @ Stellung");
    host.kit.language().set("@PLCStatus.32", "@still a key");
    host.call("ShowMe");
    EXPECT_EQ(label(host, "Überschrift").caption(), "Stop diagnosis");
    EXPECT_EQ(label(host, "Beschriftung", 1).caption(), "Auslöser");
    EXPECT_EQ(label(host, "BeschriftungFehler", 0).caption(), "Stop bei Einrichten");
    EXPECT_EQ(label(host, "BeschriftungFehler", 1).caption(), "Ende @ Stellung");
    EXPECT_EQ(label(host, "BeschriftungFehler", 2).caption(), "Positionierter Schnellhalt");
    EXPECT_EQ(label(host, "BeschriftungFehler", 7).caption(), "IO-Fehler");
}

TEST(Startup, RightToLeftShiftsTheHeadingAndCausesButNotTheColumnHeadings) {
    TestHost host;
    host.set("Ch-1.param_client<.arabisch>", int32_t(1));
    host.call("ShowMe");
    EXPECT_EQ(label(host, "Überschrift").alignment(), 4);
    EXPECT_EQ(label(host, "BeschriftungFehler", 3).alignment(), 4);
    EXPECT_EQ(label(host, "Beschriftung", 0).alignment(), 7);
}

TEST(Startup, AnyResizeReturnsAtOnceToTheFixedSize) {
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(1024));
    host.call("ShowMe");
    // One side is larger and the other smaller than the fixed size, so both directions are
    // corrected. The clock is not advanced: the size must be back when the call returns.
    host.window().systemResized(9000, 1000);
    EXPECT_EQ(host.window().width(), 6804.0f);
    EXPECT_EQ(host.window().height(), 4038.75f);
    host.window().setLeft(510); // moving is not affected
    EXPECT_EQ(host.window().left(), 510.0f);
}

// Closing unloads the window but keeps the form object, so window() and its members can still be
// used in between. The second ShowMe must run the whole start-up again, now with the arrow it is
// given.
TEST(Startup, AReopenedWindowStartsUpAgainBesideTheNewArrowWithAllLamps) {
    TestHost host;
    host.set("parameter<.aufloesung>", int32_t(1024));
    host.setWords(3, 1);
    host.call("Werte", 900, 700);
    host.closeMe();
    EXPECT_FALSE(host.window().isLoaded());
    EXPECT_EQ(host.window().PfeilPosX, 900); // the members stay

    long loads = host.pictureFiles.loads();
    host.call("ShowMe", 100, 100);
    ostrel::CheckForm& w = host.window();
    EXPECT_TRUE(w.visible());
    EXPECT_TRUE(w.peer()->isTopmost());
    EXPECT_FALSE(w.peer()->isActivated());
    EXPECT_EQ(w.width(), 6804.0f);
    EXPECT_EQ(label(host, "Überschrift").caption(), "Stoppdiagnose");
    EXPECT_EQ(label(host, "Überschrift").fontClass(), "LSU13");
    // At 1024 the right edge gives 15360 - 6804 = 8556 twips, or 570.4 pixels, which snaps to 570.
    // The first placement, for the arrow at (900, 700), was at the left edge, so an old position
    // would show.
    EXPECT_EQ(w.left(),
              570 * 15.0f); // beside the arrow at (100, 100), snapped to whole pixels by the placement call
    // The words have not changed since the close, yet all sixteen lamps load again: a reopened
    // window must not rely on the stored words.
    EXPECT_EQ(host.pictureFiles.loads() - loads, 16);
    EXPECT_TRUE(w.controlAs<platform::Timer>("Timer").enabled());
}

// The names a rehearsal accepts are the controls the window has, in the order they are made.
TEST(Startup, TheWindowHasExactlyTheControlsOfItsNameTable) {
    TestHost host;
    host.call("ShowMe");
    std::vector<std::string> made;
    for (const platform::Control* control : host.window().controls())
        made.push_back(control->qualifiedName());
    std::vector<std::string> listed;
    // Builds the names as qualifiedName() gives them. The window's own entry is skipped, since it
    // is not among its controls. A field with an Anzahl of 3 adds Name(0), Name(1) and Name(2) but
    // not the bare name. The vectors are compared element by element, so the table's order counts
    // as well.
    for (const ostrel::Steuerelement& entry : ostrel::kCheckFormNamen) {
        if (entry.Art == ostrel::Steuerelementart::Fenster) continue;
        if (!entry.IstFeld()) listed.push_back(entry.Name);
        for (int16_t i = 0; i < entry.Anzahl; ++i)
            listed.push_back(std::string(entry.Name) + "(" + std::to_string(i) + ")");
    }
    EXPECT_EQ(made, listed);
    EXPECT_EQ(host.window().className(), ostrel::kFenster.Name);
}

TEST(Startup, CloseMeStopsTheTimerHidesAndUnloads) {
    TestHost host;
    host.call("ShowMe");
    host.closeMe();
    EXPECT_FALSE(host.window().isLoaded());
    // Counted after the close, so the reads of start-up are left out. The 5000 that follow are ten
    // times the step that brings a tick in an open window.
    long reads = host.rehearsal.variableReads();
    host.headless.advance(5000);
    EXPECT_EQ(host.rehearsal.variableReads(), reads); // no tick reaches an unloaded window
}

} // namespace
