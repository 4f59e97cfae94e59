// The real window on a real X server with a real window manager (scripts/with-x11.sh gives both).
// Skipped without DISPLAY. The tests' own connection (X11Session) plays the host and the operator.

#include "TestForm.h"
#include "X11Session.h"

#include "backends/x11/LinuxBackend.h"
#include "backends/x11/LinuxWindow.h"
#include "platform/picture/GifLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace linuxtest {
namespace {

using platform::PixelRect;
namespace placement = platform::placement;

// Drives a form's real X11 window and checks the result from both sides: what the model holds, and
// what a second connection to the X server sees. The fixture builds backend, session and form for
// each test. Tests then act through the session as host or operator, or through the form as the
// component, and run the backend's loop by hand until the effect shows. Nothing reaches the model
// unless that loop is pumped, so a check on an event's outcome has to follow pumpUntil, settle or
// runFor. Without a display nothing is built and the test is skipped.
bool haveDisplay() {
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

class LinuxWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns before anything is made, so the three pointers stay null. GoogleTest
        // still calls TearDown, where reset on a null pointer does nothing.
        if (!haveDisplay())
            GTEST_SKIP() << "no DISPLAY; scripts/with-x11.sh runs these on a private X server";
        backend = std::make_unique<platform::LinuxBackend>();
        session = std::make_unique<X11Session>();
        // The form is built on the backend and the language table, so both must exist first.
        // load() has to come before the lamps are touched.
        form = std::make_unique<TestForm>(*backend, language);
        form->load();
        form->lamp(0).setPicture(solidPicture(0xFF00C000));
        form->lamp(1).setPicture(solidPicture(0xFF00C000));
        // Out of the way of the windows.
        session->movePointer(1200, 1000);
    }

    // Takes things down in the reverse order of SetUp: the form goes while the backend it was
    // built on still lives.
    void TearDown() override {
        form.reset();
        session.reset();
        backend.reset();
    }

    XWindow window() const { return static_cast<XWindow>(form->hWnd()); }
    // The cast to a reference throws std::bad_cast if the form's peer is of another kind, so a
    // wrong backend fails loudly here instead of handing out a null pointer.
    platform::LinuxWindow& peer() const { return dynamic_cast<platform::LinuxWindow&>(*form->peer()); }

    // As the system shows its window: topmost, shown, not activated, at (x, y) pixels.
    void show(int x = 100, int y = 100) {
        // Both size arguments are 0, yet the tests expect 300 by 200 pixels afterwards: this call
        // only places, raises and shows the window.
        form->setWindowPos(form->hWnd(), placement::kTopmost, x, y, 0, 0,
                           placement::kShowWindow | placement::kNoActivate);
        // ASSERT macros return from the function they stand in without a value, so helpers that
        // use them must return void.
        ASSERT_TRUE(pumpUntil([&] { return session->isViewable(window()); })) << "the window did not appear";
        settle();
    }

    // Runs the backend in slices of 10 ms and tests the condition after each one, so at least one
    // slice runs even if the condition already holds. False means the time ran out. The backend
    // runs on this same thread: sleeping here instead would keep its events from being handled.
    template <class Condition> bool pumpUntil(Condition done, int milliseconds = 3000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            backend->runFor(10);
            if (done()) return true;
        }
        return false;
    }

    // Lets the window manager and the backend finish what they are doing.
    void settle(int milliseconds = 200) {
        // The session's own requests go out first, so that the backend's run can meet the events
        // they cause. processPending then takes what is still waiting when the time is up.
        session->sync();
        backend->runFor(milliseconds);
        backend->processPending();
    }

    // Only the position comes from the model; 300 and 200 are constants, so comparing this
    // rectangle says nothing about the model's size. The division by 15 drops any remainder, which
    // is why some tests also compare left() and top() exactly.
    PixelRect modelPlace() const {
        return {static_cast<int>(form->left() / 15), static_cast<int>(form->top() / 15), 300, 200};
    }

    platform::LanguageDatabase language;
    std::unique_ptr<platform::LinuxBackend> backend;
    std::unique_ptr<X11Session> session;
    std::unique_ptr<TestForm> form;
};

TEST_F(LinuxWindowTest, ScreenIsReadAsFifteenTwipsPerPixel) {
    // with-x11.sh starts Xvfb at 96 dpi.
    EXPECT_FLOAT_EQ(backend->screenTwipsPerPixelX(), 15.0f);
    EXPECT_FLOAT_EQ(backend->screenTwipsPerPixelY(), 15.0f);
}

TEST_F(LinuxWindowTest, IsUndecoratedAndStandsWhereTheModelSays) {
    show(120, 90);
    // The Motif fields are flags, functions, decorations, input mode and status. Flag 2 says that
    // the decorations field counts, and its 0 asks for none.
    EXPECT_EQ(session->longs(window(), "_MOTIF_WM_HINTS"), (std::vector<long>{2, 0, 0, 0, 0}));
    EXPECT_EQ(session->longs(window(), "_NET_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0}));
    EXPECT_EQ(session->rootGeometry(window()), (PixelRect{120, 90, 300, 200}));
    EXPECT_EQ(modelPlace(), (PixelRect{120, 90, 300, 200}));
    EXPECT_TRUE(form->visible());
}

// Checks that a position written between two pixels is corrected in the model too, so that model
// and window agree. Left 1807.5 twips is pixel 120.5 and becomes 120, read back as 1800; top
// 1372.5 is 91.5 and becomes 92. In the second row 121.5 becomes 122, and 1384 twips, about 92.27,
// becomes 92.
TEST_F(LinuxWindowTest, APlaceBetweenPixelsPutsTheWindowOnTheNearestOne) {
    show(120, 90);
    struct {
        float left, top;
        PixelRect expected;
    } writes[] = {
        {120 * 15 + 7.5f, 90 * 15 + 22.5f, {120, 92, 300, 200}}, // halves go to the even pixel
        {121 * 15 + 7.5f, 92 * 15 + 4, {122, 92, 300, 200}},
    };
    for (const auto& w : writes) {
        form->setLeft(w.left);
        form->setTop(w.top);
        settle(50);
        EXPECT_EQ(modelPlace(), w.expected);
        // modelPlace() would hide a leftover fraction of a pixel, so the twips themselves are
        // compared: 1800 for pixel 120.
        EXPECT_EQ(form->left(), static_cast<float>(w.expected.x * 15));
        EXPECT_TRUE(pumpUntil([&] { return session->rootGeometry(window()) == w.expected; }))
            << "the window stands elsewhere than the model reads";
    }
}

// The host overlaps the form and is raised after it, which would cover an ordinary window. Three
// views must agree: the peer's own flag, the window manager's state and client list, and the
// server's order of windows.
TEST_F(LinuxWindowTest, StaysAboveANormalWindowThatIsRaised) {
    XWindow host = session->createHostWindow(150, 150, 500, 400);
    ASSERT_TRUE(pumpUntil([&] { return session->isViewable(host); }));
    show();
    session->raise(host);
    settle(300);

    EXPECT_TRUE(peer().isTopmost());
    std::vector<XAtom> state = session->atoms(window(), "_NET_WM_STATE");
    EXPECT_NE(std::find(state.begin(), state.end(), session->atom("_NET_WM_STATE_ABOVE")), state.end());
    std::vector<XWindow> clients = session->stacking();
    auto ours = std::find(clients.begin(), clients.end(), window());
    auto theirs = std::find(clients.begin(), clients.end(), host);
    ASSERT_NE(ours, clients.end());
    ASSERT_NE(theirs, clients.end());
    // Both lists run from bottom to top, so the later position is the higher window.
    EXPECT_GT(ours, theirs) << "the window manager's stacking";
    std::vector<XWindow> onScreen = session->rootChildren();
    // A window manager may wrap a client in a frame of its own. The root's children are then the
    // frames, so these are looked up instead of the clients.
    auto ourFrame = std::find(onScreen.begin(), onScreen.end(), session->frameOf(window()));
    auto theirFrame = std::find(onScreen.begin(), onScreen.end(), session->frameOf(host));
    EXPECT_GT(ourFrame, theirFrame) << "the server's stacking";
}

TEST_F(LinuxWindowTest, LeavesTheFocusWithTheHostOnShowAndOnClicks) {
    XWindow host = session->createHostWindow(50, 50, 600, 500);
    ASSERT_TRUE(pumpUntil([&] { return session->isViewable(host); }));
    session->setFocus(host);
    ASSERT_EQ(session->focus(), host);

    show();
    EXPECT_EQ(session->focus(), host) << "after show";
    // The form stands at (100, 100), so this is its pixel (150, 150). The host covers that spot as
    // well, but lies underneath.
    session->click(100 + 150, 100 + 150); // on the panel
    ASSERT_TRUE(pumpUntil([&] { return !form->pressed.empty(); })) << "the click did not arrive";
    settle();
    EXPECT_EQ(session->focus(), host) << "after a click";
    EXPECT_FALSE(peer().isActivated());
}

TEST_F(LinuxWindowTest, KeepsItsSizeWhenSomeoneElseResizesIt) {
    show();
    // Managed: the window manager holds it to its size hints.
    session->resize(window(), 500, 400);
    settle(300);
    EXPECT_EQ(session->rootGeometry(window()).width, 300);
    EXPECT_EQ(session->rootGeometry(window()).height, 200);

    // Unmanaged, the server resizes it at once: the model hears of it and its Resize restores the size.
    form->setVisible(false);
    // Waits until the window manager has let go and the window is a child of the root again. While
    // still managed, it would be held to its size hints and the model would have no resize to hear
    // of.
    ASSERT_TRUE(pumpUntil([&] { return session->parentOf(window()) == session->root(); }));
    // Counted only now, so that resizes from showing and hiding are not taken for the one made
    // next.
    int resizes = form->resizes;
    session->resize(window(), 500, 400);
    ASSERT_TRUE(pumpUntil([&] { return form->resizes > resizes; })) << "the model did not hear of the resize";
    settle();
    EXPECT_EQ(form->width(), TestForm::kWidth);
    EXPECT_EQ(form->height(), TestForm::kHeight);
    PixelRect onServer = session->rootGeometry(window());
    EXPECT_EQ(onServer.width, 300);
    EXPECT_EQ(onServer.height, 200);
}

// One place to start a drag from. An empty control name means that the press is recorded for the
// form itself. With pumpBetweenMoves false, the moves pile up on the server connection before the
// backend sees the first of them.
struct DragCase {
    const char* what;
    int x, y; // where the press lands, in window pixels
    const char* control;
    bool pumpBetweenMoves;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DragCase. Without it, a failure would print the struct's raw bytes.
void PrintTo(const DragCase& drag, std::ostream* out) {
    *out << drag.what;
}

class DragTest : public LinuxWindowTest, public ::testing::WithParamInterface<DragCase> {};

// Presses at the given place, moves the pointer in 15 steps of (6, 4) and expects the window to
// end exactly (90, 60) further: from (100, 100) to (190, 160). The window moves under the pointer
// meanwhile, so an error in turning window positions into screen positions would add up over the
// steps.
TEST_P(DragTest, WindowFollowsThePointerOneToOne) {
    const DragCase& drag = GetParam();
    show();
    PixelRect start = modelPlace();
    int x = start.x + drag.x;
    int y = start.y + drag.y;
    session->movePointer(x, y);
    settle(50);
    session->button(1, true);
    // The press must have been handled before the first move, or the drag would have no starting
    // point.
    ASSERT_TRUE(pumpUntil([&] { return !form->pressed.empty(); }));
    EXPECT_EQ(form->pressed.back(), drag.control);
    for (int step = 0; step < 15; ++step) {
        x += 6;
        y += 4;
        session->movePointer(x, y);
        if (drag.pumpBetweenMoves) backend->runFor(5);
    }
    session->button(1, false);
    PixelRect expected{start.x + 90, start.y + 60, 300, 200};
    // With queued moves the button is already released when the backend starts on them, so the
    // full distance must come from the events themselves.
    EXPECT_TRUE(pumpUntil([&] { return modelPlace() == expected; }))
        << "model at " << modelPlace().x << "," << modelPlace().y;
    EXPECT_EQ(form->left(), static_cast<float>(expected.x * 15));
    EXPECT_EQ(form->top(), static_cast<float>(expected.y * 15));
    EXPECT_TRUE(pumpUntil([&] { return session->rootGeometry(window()) == expected; })) << "the window lags";
}

INSTANTIATE_TEST_SUITE_P(ByEveryPart, DragTest,
                         ::testing::Values(DragCase{"panel", 150, 150, "Panel", true},
                                           DragCase{"label", 40, 40, "Caption", true},
                                           DragCase{"lamp", 95, 95, "Lamp(1)", true},
                                           DragCase{"frame", 1, 100, "", true},
                                           DragCase{"between the parts", 10, 100, "", true},
                                           DragCase{"panel, moves queued up", 150, 150, "Panel", false}),
                         [](const auto& test) {
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other: "panel, moves queued up" becomes
                             // "panel__moves_queued_up".
                             std::string name = test.param.what;
                             std::replace_if(
                                 name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

// While a button is down, moves belong to the part that was pressed, even over another one. After
// the release they go to the part under the pointer.
TEST_F(LinuxWindowTest, MovesWhileAButtonIsHeldGoToThePressedPart) {
    show();
    PixelRect start = modelPlace();
    // Lamp(0) stands at (33, 83) and Lamp(1) at (83, 83), both 35 pixels square.
    session->movePointer(start.x + 40, start.y + 90);
    settle(50);
    session->button(3, true); // the right button drags nothing: the window stays where it is
    ASSERT_TRUE(pumpUntil([&] { return !form->pressed.empty(); }));
    EXPECT_EQ(form->pressed.back(), "Lamp(0)");
    // Forgets the moves made before and during the press, so that the next entry can only come
    // from the move below.
    form->moved.clear();
    session->movePointer(start.x + 95, start.y + 95);
    ASSERT_TRUE(pumpUntil([&] { return !form->moved.empty(); }));
    EXPECT_EQ(form->moved.back(), "Lamp(0)") << "over Lamp(1), with the button held";

    session->button(3, false);
    settle(50);
    form->moved.clear();
    // One pixel further than before, since the server reports motion only when the pointer really
    // moves.
    session->movePointer(start.x + 96, start.y + 96);
    ASSERT_TRUE(pumpUntil([&] { return !form->moved.empty(); }));
    EXPECT_EQ(form->moved.back(), "Lamp(1)") << "with no button held";
}

// The lamp goes from green to red, so each of its 1225 pixels must change. The screen shows that
// nothing else changed, and the peer's counter shows that nothing else was drawn, which equal
// pixels alone could not tell.
TEST_F(LinuxWindowTest, NewPictureRepaintsExactlyItsLamp) {
    show();
    settle();
    std::vector<uint32_t> before = session->pixels(window(), 300, 200);
    long painted = peer().paintedPixels();

    form->lamp(1).setPicture(solidPicture(0xFFE00000));
    settle(50);
    std::vector<uint32_t> after = session->pixels(window(), 300, 200);
    ASSERT_EQ(before.size(), after.size());

    const PixelRect lamp{83, 83, 35, 35};
    int changed = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            std::size_t at = static_cast<std::size_t>(y * 300 + x);
            if (before[at] == after[at]) continue;
            ++changed;
            EXPECT_TRUE(lamp.contains(x, y)) << "pixel " << x << "," << y << " changed outside the lamp";
        }
    EXPECT_EQ(changed, 35 * 35);
    // Pixel (100, 100) lies in Lamp(1), which covers 83 to 117 both ways. Pixels are stored row by
    // row, so its index is 100 * 300 + 100 = 30100.
    EXPECT_EQ(after[static_cast<std::size_t>(100 * 300 + 100)], 0xE00000u);
    EXPECT_EQ(peer().paintedPixels() - painted, 35 * 35) << "only the lamp was drawn again";
}

TEST_F(LinuxWindowTest, PicturesShowWhateverObjectCarriesThem) {
    // Red comes back in the third turn as a new object, after green. Each old picture may be freed
    // when it is replaced, and a later one may then get the same address.
    show();
    // Fresh picture objects in turn: a surface kept for pixels that are gone must not come back.
    for (uint32_t color : {0xFFE00000u, 0xFF00C000u, 0xFFE00000u, 0xFF0000E0u}) {
        form->lamp(1).setPicture(solidPicture(color));
        settle(20);
        EXPECT_EQ(session->pixels(window(), 300, 200)[100 * 300 + 100], color & 0xFFFFFFu);
    }
}

TEST_F(LinuxWindowTest, LampFileIsShownUnstretched) {
    std::string file =
        std::string(OSTREL_ASSETS_DIR) + "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif";
    platform::PictureRef lit = platform::loadGifPicture(file);
    ASSERT_TRUE(lit);
    form->lamp(0).setPicture(lit);
    // The lamp takes its size from the picture, at 15 twips per pixel, so there is nothing to
    // stretch.
    EXPECT_EQ(form->lamp(0).width(), static_cast<float>(lit->width() * 15));
    show();
    std::vector<uint32_t> shown = session->pixels(window(), 300, 200);
    int compared = 0;
    for (int y = 0; y < lit->height(); ++y)
        for (int x = 0; x < lit->width(); ++x) {
            uint32_t argb = lit->pixels()[static_cast<std::size_t>(y * lit->width() + x)];
            // The lamp starts at (33, 83) and the panel ends before (263, 163). Pixels beyond that
            // are clipped, and those not fully opaque are mixed with the panel, so neither kind
            // can be compared directly.
            if (argb >> 24 != 0xFF || 33 + x >= 263 || 83 + y >= 163) continue; // opaque and inside the panel
            EXPECT_EQ(shown[static_cast<std::size_t>((83 + y) * 300 + 33 + x)], argb & 0xFFFFFFu)
                << x << "," << y;
            ++compared;
        }
    // Guards against a picture whose pixels were all skipped, which would pass without comparing
    // anything.
    EXPECT_GT(compared, 100);
}

TEST_F(LinuxWindowTest, TimersTickOnTheirIntervalWhileTheLoopRuns) {
    show();
    int ticks = 0;
    form->onTick = [&] { ++ticks; };
    form->ticker().setEnabled(true);
    // At 50 ms the tenth tick is due at 500 ms and the eleventh at 550, so 525 leaves room on both
    // sides. Nine allows for one late tick.
    backend->runFor(525);
    EXPECT_GE(ticks, 9);
    EXPECT_LE(ticks, 10);
    form->ticker().setEnabled(false);
    // Long enough for two more ticks: even from 9 the count would pass 10 if the timer still ran.
    backend->runFor(120);
    EXPECT_LE(ticks, 10) << "a disabled timer is silent";
}

// messageBox() returns only when the box closes, so everything done while it is open happens in
// the form's timer callback. Tick 4 reads the box's properties, changes the caption and clicks the
// form; tick 8 measures what came of it and clicks OK. If the timer stopped during the box,
// nothing would close it.
TEST_F(LinuxWindowTest, MessageBoxIsModalAndKeepsTimersAndPaintingRunning) {
    show();
    int ticks = 0;
    long paintedWhileOpen = 0;
    std::vector<XAtom> type, state;
    long transientFor = 0;
    XWindow focusedWhileOpen = 0;
    XWindow boxWindow = 0;
    int pressesWhileOpen = -1;
    form->onTick = [&] {
        ++ticks;
        auto box = backend->openMessageBox();
        if (!box) return;
        if (ticks == 4) {
            type = session->atoms(box->window, "_NET_WM_WINDOW_TYPE");
            state = session->atoms(box->window, "_NET_WM_STATE");
            std::vector<long> owner = session->longs(box->window, "WM_TRANSIENT_FOR");
            transientFor = owner.empty() ? 0 : owner.front();
            focusedWhileOpen = session->focus();
            boxWindow = box->window;
            // Holds the counter's value for now; tick 8 turns it into the difference.
            // pressesWhileOpen works the same way, and its initial -1 fails the final check if
            // these steps never ran.
            paintedWhileOpen = peer().paintedPixels();
            form->caption().setCaption("changed while the box is open");
            // A click on the form while the box is open does not reach it.
            pressesWhileOpen = static_cast<int>(form->pressed.size());
            session->click(100 + 150, 100 + 150);
        }
        if (ticks == 8) {
            paintedWhileOpen = peer().paintedPixels() - paintedWhileOpen;
            pressesWhileOpen = static_cast<int>(form->pressed.size()) - pressesWhileOpen;
            // The operator clicks OK.
            auto [x, y] = session->toRoot(box->window, box->okButton.x + box->okButton.width / 2,
                                          box->okButton.y + box->okButton.height / 2);
            session->click(x, y);
        }
    };
    form->ticker().setEnabled(true);
    backend->messageBox("Picture 'x.gif' can not be loaded !");

    EXPECT_GE(ticks, 8) << "the timer ticked while the box was open";
    EXPECT_FALSE(backend->openMessageBox());
    EXPECT_EQ(type, (std::vector<XAtom>{session->atom("_NET_WM_WINDOW_TYPE_DIALOG")}));
    EXPECT_NE(std::find(state.begin(), state.end(), session->atom("_NET_WM_STATE_MODAL")), state.end());
    EXPECT_NE(std::find(state.begin(), state.end(), session->atom("_NET_WM_STATE_ABOVE")), state.end());
    EXPECT_EQ(static_cast<XWindow>(transientFor), window());
    EXPECT_EQ(focusedWhileOpen, boxWindow) << "the box takes the focus";
    EXPECT_GT(paintedWhileOpen, 0) << "the form was painted while the box was open";
    EXPECT_EQ(pressesWhileOpen, 0);

    int ticksAfter = ticks;
    backend->runFor(200);
    EXPECT_GT(ticks, ticksAfter) << "the timer goes on after the box";
}

// The key waits for the fourth tick, which gives the box time to appear and take the focus; a key
// sent earlier could go to another window.
TEST_F(LinuxWindowTest, MessageBoxClosesOnEnter) {
    show();
    int ticks = 0;
    XWindow box = 0;
    form->onTick = [&] {
        if (++ticks != 4) return;
        box = backend->openMessageBox()->window;
        session->key("Return");
    };
    form->ticker().setEnabled(true);
    backend->messageBox("Picture 'x.gif' can not be loaded !");
    EXPECT_NE(box, 0u);
    EXPECT_GE(ticks, 4);
}

} // namespace
} // namespace linuxtest
