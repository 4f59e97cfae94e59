// One control placed and its font scaled for the effective resolution.

#include "TestHost.h"
#include "platform/controls/FontObject.h"
#include "platform/controls/KitLabel.h"
#include "platform/toolkit/Image.h"

#include <gtest/gtest.h>

namespace {

// A label of another kind: it has a Font but no font class.
class PlainLabel : public platform::Control {
  public:
    // The Font property hands out the shared FontObject itself, so a size set through the property
    // shows up in the font member that the tests read.
    PlainLabel()
        : Control("Label", "Plain", kNoIndex),
          font(std::make_shared<platform::FontObject>("Arial", 10, false)) {
        registerGeometryProperties();
        registerProperty({"Font",
                          0,
                          [this] { return platform::Variant(std::shared_ptr<platform::Dispatchable>(font)); },
                          {}});
    }
    std::shared_ptr<platform::FontObject> font;
};

// The factors are relative to a design of 1280 x 1024: 1024 / 1280 = 0.8 and 768 / 1024 = 0.75,
// and for the small screen 800 / 1280 = 0.625 and 600 / 1024 = 0.5859375.
struct Scale {
    int16_t aufloesung;
    float faktorX, faktorY;
};

class PosObjektTest : public ::testing::Test {
  protected:
    // Writes the scale state straight into the library's global object instead of running the
    // start-up, so a test can choose any combination. It also resets the twips per pixel to 15, so
    // a test that wants other values must set them afterwards.
    void at(Scale s, bool arabisch = false) {
        ostrel::MGlobal& g = host.global();
        g.Aufloesung = s.aufloesung;
        g.FaktorX = s.faktorX;
        g.FaktorY = s.faktorY;
        g.TwipPixX = g.TwipPixY = 15;
        g.Arabisch = arabisch;
    }
    // PosObjekt takes the pointer by reference and clears it, so a local one is passed and the
    // control stays usable for the checks. A links of 0 asks for the design position to be
    // rescaled; another value is set as given.
    void place(platform::Control& control, int16_t mitSchrift, float links = 0) {
        platform::Control* objekt = &control;
        host.global().PosObjekt(objekt, 0, links, 0, 0, mitSchrift, 8, 1280, 15, 15, 0);
        EXPECT_EQ(objekt, nullptr); // the caller's reference is cleared
    }
    static void design(platform::Control& c) {
        c.setLeft(3000);
        c.setTop(1500);
        c.setWidth(2000);
        c.setHeight(300);
    }
    TestHost host;
    platform::LanguageDatabase language;
};

TEST_F(PosObjektTest, GeometryIsRescaledToWholeScreenPixels) {
    struct {
        Scale scale;
        // Results are cut down to whole pixels, not rounded: 2000 x 0.8 = 1600 is 106.67 pixels,
        // so 106 x 15 = 1590. At 1280 nothing is touched, and the width stays 2000 although that
        // is no whole number of pixels.
        float left, top, width, height;
    } cases[] = {{{1024, 0.8f, 0.75f}, 2400, 1125, 1590, 225},
                 {{800, 0.625f, 0.5859375f}, 1875, 870, 1245, 165},
                 {{1280, 1, 1}, 3000, 1500, 2000, 300}};
    for (auto& c : cases) {
        platform::Image image("Lamp", 0);
        design(image);
        at(c.scale);
        place(image, 0);
        EXPECT_EQ(image.left(), c.left);
        EXPECT_EQ(image.top(), c.top);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
    }
    EXPECT_TRUE(host.reports().empty());
}

TEST_F(PosObjektTest, GivenValuesAreSetAtEveryResolution) {
    for (Scale s : {Scale{1024, 0.8f, 0.75f}, Scale{1280, 1, 1}}) {
        platform::Image image("Lamp", 0);
        design(image);
        at(s);
        // -100 is neither scaled nor moved to a whole pixel, and a negative value counts as given.
        place(image, 0, -100);
        EXPECT_EQ(image.left(), -100.0f);
    }
}

TEST_F(PosObjektTest, FontsOfOtherLabelsAreScaledWithAMinimum) {
    struct {
        Scale scale;
        float designSize;
        float size;
    } cases[] = {{{1024, 0.8f, 0.75f}, 10, 8},       // 7 raised to the minimum
                 {{800, 0.625f, 0.5859375f}, 12, 8}, // 7 raised to the minimum
                 {{1024, 0.8f, 0.75f}, 16, 12},
                 {{1280, 1, 1}, 8.25f, 8}, // only rounded, no minimum
                 {{1280, 1, 1}, 6, 6}};
    for (auto& c : cases) {
        PlainLabel label;
        label.font->setSize(c.designSize);
        at(c.scale);
        place(label, -1);
        EXPECT_EQ(label.font->size(), c.size) << c.designSize;
    }
}

TEST_F(PosObjektTest, AKitLabelGetsAFontClassAndItsAlignmentShiftsOnce) {
    platform::KitLabel label("L", platform::Control::kNoIndex, {0, 0, 100, 100, "@x", 12, 2, 0, 0}, language);
    at({1024, 0.8f, 0.75f}, true);
    place(label, -1);
    EXPECT_EQ(label.fontClass(), "LSU9");
    EXPECT_EQ(label.font().size(), 12.0f); // the size itself is not set
    EXPECT_EQ(label.alignment(), 5);
    place(label, -1);
    // Placing again must not shift again: in right-to-left mode 2 became 5, and a second shift by
    // 3 would give 8.
    EXPECT_EQ(label.alignment(), 5);

    platform::KitLabel untouched("L", platform::Control::kNoIndex, {0, 0, 100, 100, "@x", 12, 1, 0, 0},
                                 language);
    // Arabisch is still on from above, yet the alignment stays 1: the shift belongs to the font
    // handling that -1 asks for.
    place(untouched, 1); // any value but -1 leaves the font alone
    EXPECT_EQ(untouched.fontClass(), "");
    EXPECT_EQ(untouched.alignment(), 1);
    EXPECT_TRUE(host.reports().empty());
}

TEST_F(PosObjektTest, AControlWithoutAFontIsReportedButStillPlaced) {
    platform::Image image("Lamp", 0);
    design(image);
    at({1024, 0.8f, 0.75f});
    place(image, -1);
    ASSERT_EQ(host.reports().size(), 3u); // steps 5, 7 and the font size
    for (const auto& r : host.reports()) {
        EXPECT_EQ(r.procedure, "PosObjekt");
        EXPECT_EQ(r.number, 438);
    }
    // The rescale still took effect, 3000 x 0.8 = 2400, so a failing font step does not end the
    // procedure.
    EXPECT_EQ(image.left(), 2400.0f);
}

TEST_F(PosObjektTest, ZeroTwipsPerPixelFailEveryRescaleButNotTheGivenValues) {
    platform::Image image("Lamp", 0);
    design(image);
    at({1024, 0.8f, 0.75f});
    // Must come after at(), which sets both values to 15.
    host.global().TwipPixX = host.global().TwipPixY = 0;
    platform::Control* objekt = &image;
    host.global().PosObjekt(objekt, 0, 77, 0, 0, 0, 8, 1280, 15, 15, 0);
    EXPECT_EQ(image.left(), 77.0f);
    EXPECT_EQ(image.width(), 2000.0f);
    // Left is missing from the list because 77 was given and needs no division; with 0 it would be
    // rescaled too. A failed step leaves the old value, as the width of 2000 shows.
    EXPECT_EQ(host.reports().size(), 3u);    // height, top and width: division by zero
    EXPECT_EQ(host.reports()[0].number, 11); // 225 / 0
}

} // namespace
