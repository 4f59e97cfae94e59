// The toolkit's form model: loading on first touch, unloading, Resize, access by name.

#include "platform/toolkit/Form.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"
#include "platform/toolkit/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using platform::Failure;

class TestForm : public platform::Form {
  public:
    explicit TestForm(platform::Backend& backend) : Form(backend, "TestForm") {}

    int loads{0};
    std::vector<float> widthsSeenByResize;
    std::function<void()> onResize;

  protected:
    void createControls() override {
        setDesignGeometry(100, 200, 3000, 2000, kBorderFixedDialog);
        auto& panel = add(std::make_unique<platform::PictureBox>("Panel", 0x00C0C0C0), nullptr);
        for (int16_t i = 0; i < 2; ++i)
            add(std::make_unique<platform::Image>("Lamp", i), &panel);
        add(std::make_unique<platform::Timer>("Clock", 500), &panel);
    }
    void Form_Load() override { ++loads; }
    void Form_Resize() override {
        widthsSeenByResize.push_back(width());
        if (onResize) onResize();
    }
};

template <class Statement> int32_t failureOf(Statement&& statement) {
    try {
        statement();
        return 0;
    } catch (const Failure& failure) {
        return failure.number();
    }
}

class FormTest : public ::testing::Test {
  protected:
    platform::FaultSwitches faults;
    platform::HeadlessBackend backend{faults};
    TestForm form{backend};
};

TEST_F(FormTest, TheFirstTouchOfAPropertyOrControlLoadsTheForm) {
    std::function<void(TestForm&)> touches[] = {
        [](TestForm& f) { f.width(); },          [](TestForm& f) { f.setLeft(5); },
        [](TestForm& f) { f.hWnd(); },           [](TestForm& f) { f.getProperty("Visible"); },
        [](TestForm& f) { f.control("Panel"); },
    };
    for (auto& touch : touches) {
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
    form.setWidth(4000);
    intptr_t first = form.hWnd();
    form.unload();
    EXPECT_FALSE(form.isLoaded());
    EXPECT_EQ(form.peer(), nullptr);

    EXPECT_EQ(form.width(), 3000.0f); // loaded anew from its design
    EXPECT_EQ(form.loads, 2);
    EXPECT_FALSE(form.visible());
    EXPECT_NE(form.hWnd(), first);
}

TEST_F(FormTest, ASizeWriteRaisesResizeBeforeItReturns) {
    form.setWidth(4000);
    EXPECT_EQ(form.widthsSeenByResize, std::vector<float>({4000}));
    form.setWidth(4000); // no change, no Resize
    form.setHeight(2000);
    EXPECT_EQ(form.widthsSeenByResize.size(), 1u);
}

TEST_F(FormTest, AResizeHandlerKeepingAFixedSizeEndsAtThatSize) {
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
    EXPECT_EQ(failureOf([&] { form.control("Lamp"); }), platform::kControlArrayElementMissing);
    EXPECT_EQ(failureOf([&] { form.controlAs<platform::Timer>("Panel"); }), platform::kTypeMismatch);
    EXPECT_EQ(form.control("Lamp", 1).qualifiedName(), "Lamp(1)");
    EXPECT_EQ(failureOf([&] { form.control("Lamp", 1).setProperty("Caption", "x"); }),
              platform::kNotSupported);
    EXPECT_EQ(form.controls().size(), 4u);
}

struct PositionCase {
    float twipsPerPixel;
    float written;
    float read;
};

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
    EXPECT_EQ(form.top(), 195.0f); // the design's 200, at its pixel
}

TEST_F(FormTest, AnImageTakesItsPicturesSize) {
    backend.setTwipsPerPixel(12, 10);
    auto& lamp = form.controlAs<platform::Image>("Lamp", 0);
    lamp.setLeft(600);
    platform::PictureRef picture =
        backend.loadPicture(OSTREL_ASSETS_DIR "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif");
    lamp.setProperty("Picture", platform::Variant(std::shared_ptr<platform::Dispatchable>(picture)));
    EXPECT_EQ(lamp.picture(), picture);
    EXPECT_EQ(lamp.width(), 35.0f * 12);
    EXPECT_EQ(lamp.height(), 35.0f * 10);
    EXPECT_EQ(lamp.left(), 600.0f);

    lamp.setPicture(nullptr); // no picture: the size stays
    EXPECT_EQ(lamp.width(), 35.0f * 12);
    EXPECT_EQ(failureOf([&] { lamp.setProperty("Picture", "lamp.gif"); }), platform::kTypeMismatch);
}

} // namespace
