// The toolkit's form model: loading on first touch, unloading, Resize, access by name.

#include "platform/toolkit/Form.h"
#include "FailureOf.h"
#include "backends/headless/HeadlessBackend.h"
#include "platform/picture/GifLoader.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"
#include "platform/toolkit/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using platform::Failure;

// Forms are built on a headless backend and driven through their public calls, while handlers note
// what reached them. A form creates its window and controls when it is first touched, drops them
// on unload and builds them anew from its design on the next touch. Positions and sizes are in
// twips, and the backend's twips per pixel decide where a window can really stand. The second form
// checks the pointer: the part on top at a point gets the press, in its own coordinates, and keeps
// the moves until the buttons are let go.
class TestForm : public platform::Form {
  public:
    explicit TestForm(platform::Backend& backend) : Form(backend, "TestForm") {}

    int loads{0};
    std::vector<float> widthsSeenByResize;
    std::function<void()> onResize;

  protected:
    void createControls() override {
        setDesignGeometry(100, 200, 3000, 2000, kBorderFixedDialog);
        // The form takes ownership, and the returned reference serves as the parent of the
        // controls below. A null parent puts a control on the form itself.
        auto& panel = add(std::make_unique<platform::PictureBox>("Panel", 0x00C0C0C0), nullptr);
        for (int16_t i = 0; i < 2; ++i)
            add(std::make_unique<platform::Image>("Lamp", i), &panel);
        add(std::make_unique<platform::Timer>("Clock", 500), &panel);
    }
    void Form_Load() override { ++loads; }
    void Form_Resize() override {
        // Noted before the handler runs, so a nested Resize is listed after the one that caused
        // it.
        widthsSeenByResize.push_back(width());
        if (onResize) onResize();
    }
};

// The backend is declared before the form, which takes it in its constructor, so it also outlives
// the form.
class FormTest : public ::testing::Test {
  protected:
    platform::HeadlessBackend backend;
    TestForm form{backend};
};

TEST_F(FormTest, TheFirstTouchOfAPropertyOrControlLoadsTheForm) {
    std::function<void(TestForm&)> touches[] = {
        [](TestForm& f) { f.width(); },          [](TestForm& f) { f.setLeft(5); },
        [](TestForm& f) { f.hWnd(); },           [](TestForm& f) { f.getProperty("Visible"); },
        [](TestForm& f) { f.control("Panel"); },
    };
    for (auto& touch : touches) {
        // A new form for each touch, since a form that is already loaded could not show which
        // touch loads it.
        TestForm fresh(backend);
        fresh.setBackColor(0x00FFFFFF); // not a window property: does not load
        EXPECT_FALSE(fresh.isLoaded());
        touch(fresh);
        EXPECT_TRUE(fresh.isLoaded());
        EXPECT_EQ(fresh.loads, 1);
        EXPECT_NE(fresh.peer(), nullptr);
        EXPECT_TRUE(fresh.widthsSeenByResize.empty()); // the design size is no resize
    }
}

TEST_F(FormTest, UnloadDestroysTheWindowAndKeepsTheObject) {
    // This write loads the form first and then changes it, so the 4000 belongs to the window that
    // is about to go.
    form.setWidth(4000);
    intptr_t first = form.hWnd();
    form.unload();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.peer(), nullptr);

    // Reading the width is a touch, so the form loads a second time here.
    EXPECT_EQ(form.width(), 3000.0f); // loaded anew from its design
    EXPECT_EQ(form.loads, 2);
    EXPECT_FALSE(form.visible());
    EXPECT_NE(form.hWnd(), first);
}

TEST_F(FormTest, ASizeWriteRaisesResizeBeforeItReturns) {
    form.setWidth(4000);
    EXPECT_EQ(form.widthsSeenByResize, std::vector<float>({4000}));
    form.setWidth(4000); // no change, no Resize
    // The design height is already 2000, so this is no change either.
    form.setHeight(2000);
    EXPECT_EQ(form.widthsSeenByResize.size(), 1u);
}

TEST_F(FormTest, AResizeHandlerKeepingAFixedSizeEndsAtThatSize) {
    // The write of 5000 raises Resize, in which the handler writes 3000. That raises a second
    // Resize inside the first, where writing 3000 again changes nothing and the chain ends. If
    // equal sizes raised Resize too, this would never return.
    form.onResize = [&] { form.setWidth(3000); };
    form.setWidth(5000);
    // The handler's write changes the size once more (a nested Resize); its write at the same size
    // in the nested Resize raises none.
    EXPECT_EQ(form.widthsSeenByResize, std::vector<float>({5000, 3000}));
    EXPECT_EQ(form.width(), 3000.0f);
}

TEST_F(FormTest, PropertiesAndControlsByName) {
    EXPECT_EQ(form.getProperty("width"), platform::Variant(3000.0f)); // names ignore case
    form.setProperty("Left", int16_t(255));
    EXPECT_EQ(form.left(), 255.0f);
    EXPECT_EQ(failureOf([&] { form.getProperty("Caption"); }), platform::kNotSupported);
    EXPECT_EQ(failureOf([&] { form.setProperty("hWnd", int32_t(1)); }), 383);
    EXPECT_EQ(failureOf([&] { form.control("Nothing"); }), platform::kNotSupported);
    EXPECT_EQ(failureOf([&] { form.control("Lamp", 2); }), platform::kControlArrayElementMissing);
    // A name shared by an array is not enough without an index, even though elements 0 and 1
    // exist.
    EXPECT_EQ(failureOf([&] { form.control("Lamp"); }), platform::kControlArrayElementMissing);
    EXPECT_EQ(failureOf([&] { form.controlAs<platform::Timer>("Panel"); }), platform::kTypeMismatch);
    EXPECT_EQ(form.control("Lamp", 1).qualifiedName(), "Lamp(1)");
    EXPECT_EQ(failureOf([&] { form.control("Lamp", 1).setProperty("Caption", "x"); }),
              platform::kNotSupported);
    // The panel, two lamps and the timer: nested controls are in the list as well.
    EXPECT_EQ(form.controls().size(), 4u);
}

struct PositionCase {
    float twipsPerPixel;
    float written;
    float read;
};

// The written place is divided by the twips per pixel, rounded and multiplied back: 6684 / 15 is
// 445.6, so pixel 446 and 6690 twips. A half such as 22.5 / 15 = 1.5 goes to pixel 2, thus 30,
// while 7.5 / 15 = 0.5 goes to 0.
TEST_F(FormTest, TheWindowStandsAtTheNearestWholePixel) {
    const PositionCase cases[] = {
        {15, 6684, 6690},
        {15, 4896, 4890},
        {15, 2240, 2235},
        {15, 8556, 8550},
        {15, 10695, 10695},
        // Halves go to the even pixel, on both sides of zero.
        {15, 7.5f, 0},
        {15, 22.5f, 30},
        {15, -7.5f, 0},
        {15, -22.5f, -30},
        {12, 6, 0},
        {12, 18, 24},
        {12, 6684, 6684},
    };
    for (const PositionCase& c : cases) {
        // Set before the form is built, so its window is placed on this grid from the start.
        backend.setTwipsPerPixel(c.twipsPerPixel, c.twipsPerPixel);
        TestForm fresh(backend);
        fresh.setLeft(c.written);
        fresh.setTop(c.written);
        EXPECT_EQ(fresh.left(), c.read) << c.written << " at " << c.twipsPerPixel;
        EXPECT_EQ(fresh.top(), c.read) << c.written << " at " << c.twipsPerPixel;
        EXPECT_EQ(static_cast<float>(fresh.pixelLeft()) * c.twipsPerPixel, c.read);
    }
}

TEST_F(FormTest, APlaceNoPixelNumberHoldsFailsWithOverflowAndMovesNothing) {
    form.setLeft(300);
    EXPECT_EQ(failureOf([&] { form.setLeft(1e12f); }), platform::kOverflow);
    EXPECT_EQ(failureOf([&] { form.setTop(-1e12f); }), platform::kOverflow);
    EXPECT_EQ(form.left(), 300.0f);
    // 200 / 15 is 13.33, so the window stands at pixel 13, which is 195 twips. The failed write
    // must leave that as it was.
    EXPECT_EQ(form.top(), 195.0f); // the design's 200, at its pixel
}

TEST_F(FormTest, AnImageTakesItsPicturesSize) {
    backend.setTwipsPerPixel(12, 10);
    auto& lamp = form.controlAs<platform::Image>("Lamp", 0);
    lamp.setLeft(600);
    platform::PictureRef picture =
        platform::loadGifPicture(OSTREL_ASSETS_DIR "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif");
    lamp.setProperty("Picture", platform::Variant(std::shared_ptr<platform::Dispatchable>(picture)));
    EXPECT_EQ(lamp.picture(), picture);
    // The picture's own size by name, as a host's script reads it.
    EXPECT_EQ(picture->getProperty("Width"), platform::Variant(int32_t(35)));
    EXPECT_EQ(picture->getProperty("height"), platform::Variant(int32_t(35)));
    EXPECT_EQ(lamp.width(), 35.0f * 12);
    EXPECT_EQ(lamp.height(), 35.0f * 10);
    EXPECT_EQ(lamp.left(), 600.0f);
    lamp.setWidth(100);
    lamp.setPicture(picture); // the same picture again: its size again
    EXPECT_EQ(lamp.width(), 35.0f * 12);

    lamp.setPicture(nullptr); // no picture: the size stays
    EXPECT_EQ(lamp.width(), 35.0f * 12);
    EXPECT_EQ(failureOf([&] { lamp.setProperty("Picture", "lamp.gif"); }), platform::kTypeMismatch);
}

TEST_F(FormTest, EachPropertyTypeTakesAndGivesTheVariantsThePlatformDoes) {
    auto& clock = form.controlAs<platform::Timer>("Clock");
    auto& panel = form.controlAs<platform::PictureBox>("Panel");
    clock.setProperty("Interval", "250"); // a Long from text
    EXPECT_EQ(clock.getProperty("Interval"), platform::Variant(int32_t(250)));
    clock.setProperty("Enabled", int16_t(-1));
    EXPECT_EQ(clock.getProperty("Enabled"), platform::Variant(true));
    // The top bit is set, so the same 32 bits read as a signed Long are -2147483633. The colour
    // must come back with its bits unchanged.
    panel.setProperty("BackColor", int32_t(0x8000000F)); // a system colour reads as a negative Long
    EXPECT_EQ(panel.backColor(), 0x8000000Fu);
    EXPECT_EQ(panel.getProperty("BackColor"), platform::Variant(static_cast<int32_t>(0x8000000Fu)));
    form.setProperty("BorderStyle", 0.4); // an Integer rounds
    EXPECT_EQ(form.getProperty("BorderStyle"), platform::Variant(int16_t(0)));
    EXPECT_EQ(failureOf([&] { form.setProperty("BorderStyle", 40000); }), platform::kOverflow);
    EXPECT_EQ(form.control("Lamp", 1).getProperty("Index"), platform::Variant(int16_t(1)));
    // The panel is not part of a control array, so it has no Index at all, unlike the lamp above.
    EXPECT_EQ(failureOf([&] { panel.getProperty("Index"); }), platform::kNotSupported);
    EXPECT_EQ(panel.getProperty("Name"), platform::Variant("Panel"));
}

// A window of 3090 x 2090 twips with its 45-twip frame: an inside area of 3000 x 2000 holding a
// panel at (300, 300) of 1500 x 900, in it Lamp(0) at (150, 150), Lamp(1) at (1350, 150) reaching
// past the panel's edge, a hidden lamp at (600, 600), all 300 x 300, and a timer.
class PointerForm : public platform::Form {
  public:
    explicit PointerForm(platform::Backend& backend) : Form(backend, "PointerForm") {}

    // "down Lamp(0) 50 50": what each handler heard, with the X and Y it was given.
    std::vector<std::string> heard;

  protected:
    void createControls() override {
        setDesignGeometry(0, 0, 3090, 2090, kBorderFixedDialog);
        auto& panel = add(std::make_unique<platform::PictureBox>("Panel", 0x00C0C0C0), nullptr);
        place(panel, 300, 300, 1500, 900);
        place(add(std::make_unique<platform::Image>("Lamp", 0), &panel), 150, 150, 300, 300);
        place(add(std::make_unique<platform::Image>("Lamp", 1), &panel), 1350, 150, 300, 300);
        auto& hidden = add(std::make_unique<platform::Image>("Hidden", platform::Control::kNoIndex), &panel);
        place(hidden, 600, 600, 300, 300);
        hidden.setVisible(false);
        // The timer is given the panel's whole area. A press there must still reach the panel or a
        // lamp, since a timer shows nothing.
        place(add(std::make_unique<platform::Timer>("Clock", 500), &panel), 0, 0, 1500, 900);
        listen(mouse, "form");
    }

  private:
    void place(platform::Control& control, float left, float top, float width, float height) {
        control.setLeft(left);
        control.setTop(top);
        control.setWidth(width);
        control.setHeight(height);
        listen(control.mouse, control.qualifiedName());
    }
    void listen(platform::MouseHandlers& handlers, const std::string& name) {
        // The name is copied into the recorder, because the handlers run long after this call,
        // when the reference may no longer be valid.
        auto record = [this, name](const char* what, float x, float y) {
            heard.push_back(std::string(what) + " " + name + " " + std::to_string(static_cast<int>(x)) + " " +
                            std::to_string(static_cast<int>(y)));
        };
        handlers.onMouseDown = [record](int16_t, int16_t, float x, float y) { record("down", x, y); };
        handlers.onMouseMove = [record](int16_t, int16_t, float x, float y) { record("move", x, y); };
    }
};

class PointerTest : public ::testing::Test {
  protected:
    platform::HeadlessBackend backend;
    PointerForm form{backend};
};

struct PointCase {
    const char* what;
    float x, y; // in the inside area
    const char* heard;
};

// The expected numbers are the point less the corners of the parts around it: for Lamp(1) 1700 -
// 300 - 1350 = 50 across and 500 - 300 - 150 = 50 down. The panel ends at 1800, so a press at 1850
// goes to the form although the lamp reaches to 1950.
TEST_F(PointerTest, APressGoesToTheTopmostPartThatShowsThere) {
    const PointCase cases[] = {
        {"the panel", 400, 400, "down Panel 100 100"},
        {"a lamp on the panel", 500, 500, "down Lamp(0) 50 50"},
        {"a lamp where its panel shows it", 1700, 500, "down Lamp(1) 50 50"},
        {"a lamp where its panel hides it", 1850, 500, "down form 1850 500"},
        {"a hidden lamp", 950, 950, "down Panel 650 650"},
        {"between the parts", 2500, 1500, "down form 2500 1500"},
        {"the frame", -30, 100, "down form -30 100"},
        {"past the inside area", 3010, 100, "down form 3010 100"},
    };
    // The controls are created on loading, so they must be there before the first press.
    form.load();
    for (const PointCase& c : cases) {
        form.heard.clear();
        form.pointerDown(1, 0, c.x, c.y);
        // Letting go ends the press, so the next case starts with no part holding the pointer.
        form.pointerUp(0);
        EXPECT_EQ(form.heard, std::vector<std::string>{c.heard}) << c.what;
    }
}

// Moves go to the pressed part in its own coordinates, even far outside it: at 4000, -500 Lamp(1)
// gets 4000 - 1650 = 2350 and -500 - 450 = -950. The argument of pointerUp is what is still held,
// so 2 keeps the press and 0 ends it.
TEST_F(PointerTest, ThePressedPartGetsTheMovesUntilTheLastButtonIsLetGo) {
    form.load();
    form.pointerDown(1, 0, 500, 500);  // Lamp(0)
    form.pointerMove(1, 0, 1700, 500); // over Lamp(1)
    form.pointerDown(2, 0, 1700, 500); // a second button: now Lamp(1) is pressed
    form.pointerUp(2);                 // the left button is still held
    form.pointerMove(2, 0, 4000, -500);
    form.pointerUp(0);
    form.pointerMove(0, 0, 500, 500);
    EXPECT_EQ(form.heard,
              (std::vector<std::string>{"down Lamp(0) 50 50", "move Lamp(0) 1250 50", "down Lamp(1) 50 50",
                                        "move Lamp(1) 2350 -950", "move Lamp(0) 50 50"}));

    // A move with no button held lets go too, and a caller may name the part under the pointer.
    form.heard.clear();
    form.pointerDown(1, 0, 400, 400);
    form.pointerMove(0, 0, 500, 500);
    // Lamp(0) lies at this point, but the caller names the panel, and the panel gets the press at
    // 500 - 300 = 200.
    form.pointerDown(&form.control("Panel"), 1, 0, 500, 500);
    // Null names no part. The panel is still pressed, so it gets the move although the point lies
    // outside it.
    form.pointerMove(nullptr, 1, 0, 2500, 1500);
    EXPECT_EQ(form.heard, (std::vector<std::string>{"down Panel 100 100", "move Lamp(0) 50 50",
                                                    "down Panel 200 200", "move Panel 2200 1200"}));

    form.unload(); // the pressed part is gone with its window: nothing may still reach it
    // The button is still down from the press on the panel. Without its window the form has no
    // part at this point, so the form itself hears the move, in its own coordinates.
    form.pointerMove(1, 0, 400, 400);
    EXPECT_EQ(form.heard.back(), "move form 400 400");
}

} // namespace
