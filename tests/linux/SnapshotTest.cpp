// Snapshots: the window's pixels drawn on an image surface, no X server involved. The form runs on
// the headless backend at 15 twips per pixel (see TestForm.h for where things are).

#include "TestForm.h"

#include "backends/cairo/FormSnapshot.h"
#include "backends/headless/HeadlessBackend.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace linuxtest {
namespace {

using platform::FormPixels;
using platform::PixelRect;

// Renders a test form to pixels in memory and checks colours and positions against its known
// layout. The fixture loads the form on the headless backend and gives it two lamps, one partly
// clear and one half-transparent. Tests change a property, render again and look at single pixels
// or at the box around the drawn text. Alpha is masked off before colours are compared, and a
// small tolerance is used only where blending rounds. The PNG test reads the file back through
// cairo and compares it with a direct rendering.
uint32_t rgb(uint32_t argb) {
    return argb & 0xFFFFFFu;
}

// Every channel within tolerance: blending may round either way.
bool closeTo(uint32_t got, uint32_t want, int tolerance) {
    // Compares blue, green and red one by one; the top byte is ignored. The casts to int let a
    // difference go below zero before abs.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

// 50 % red over the panel's 0xA0C0E0.
constexpr uint32_t kRedOverPanel = 0xD06070;

// The smallest box holding every pixel inside area that differs from background; empty if none.
PixelRect inkBox(const FormPixels& pixels, const PixelRect& area, uint32_t background) {
    // The box starts inside out, with left beyond the area's right side and right before its left,
    // so the first differing pixel sets all four edges. A single pixel at (40, 50) gives {40, 50,
    // 1, 1}.
    int left = area.x + area.width, top = area.y + area.height, right = area.x - 1, bottom = area.y - 1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (rgb(pixels.at(x, y)) != background) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Still inside out means that no pixel differed, or that the area itself was empty.
    if (right < left) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

class SnapshotTest : public ::testing::Test {
  protected:
    SnapshotTest() {
        form.load();
        form.lamp(0).setPicture(solidPicture(0xFF00C000, 35, 35, true));
        // Half-transparent red: must be blended over the panel, not pasted.
        form.lamp(1).setPicture(solidPicture(0x80FF0000));
    }

    // The form's initializer uses backend and language, and members are built in the order of
    // declaration, so both must stay above it.
    platform::HeadlessBackend backend;
    platform::LanguageDatabase language;
    TestForm form{backend, language};
};

TEST_F(SnapshotTest, KnownPlacesShowTheirColours) {
    // Without text, the label's place below can only show its background.
    form.caption().setCaption("");
    FormPixels pixels = platform::renderFormPixels(form);
    ASSERT_EQ(pixels.width, 300);
    ASSERT_EQ(pixels.height, 200);
    struct Place {
        const char* what;
        int x, y;
        uint32_t expected;
        int tolerance{0};
    };
    // The colour over the panel is about half of each: red (255 + 160) / 2 gives 0xD0 when rounded
    // up, green 0xC0 / 2 = 0x60 and blue 0xE0 / 2 = 0x70. Only this place is blended, so only it
    // gets a tolerance.
    const Place places[] = {
        {"frame, outer light edge", 0, 0, 0xDFDFDF},
        {"frame, outer dark edge", 299, 199, 0x404040},
        {"frame, inner face", 2, 100, 0xC0C0C0},
        {"form background", 10, 10, 0x808080},
        {"form background right of the panel", 270, 100, 0x808080},
        {"panel, first pixel", 23, 23, 0xA0C0E0},
        {"panel, last pixel", 262, 162, 0xA0C0E0},
        {"label background", 100, 50, 0xFFFF80},
        {"lamp 0, opaque half", 40, 100, 0x00C000},
        {"lamp 0, clear half shows the panel", 64, 100, 0xA0C0E0},
        {"lamp 1, red over the panel", 100, 100, kRedOverPanel, 2},
    };
    for (const Place& place : places) {
        uint32_t got = rgb(pixels.at(place.x, place.y));
        EXPECT_TRUE(closeTo(got, place.expected, place.tolerance)) << place.what << std::hex << ": 0x" << got;
    }
}

TEST_F(SnapshotTest, AnOpaquePictureDrawnAtBufferScale2KeepsItsColourToItsEdges) {
    // The fixture's picture for this lamp is half clear, and its clear edges would show the panel;
    // an opaque one must give the pure colour on all four sides. Smoothing at the scaled edges
    // would mix the panel in.
    form.lamp(0).setPicture(solidPicture(0xFF00C000));
    FormPixels pixels = platform::renderFormPixels(form, platform::PixelScale{}, 2);
    ASSERT_EQ(pixels.width, 600);
    // Lamp 0 at (33, 83), 35 x 35: buffer pixels 66 to 135 and 166 to 235.
    const struct {
        const char* what;
        int x, y;
    } edges[] = {{"left", 66, 200}, {"right", 135, 200}, {"top", 100, 166}, {"bottom", 100, 235}};
    for (const auto& edge : edges)
        EXPECT_EQ(rgb(pixels.at(edge.x, edge.y)), 0x00C000u)
            << edge.what << " edge" << std::hex << ": 0x" << rgb(pixels.at(edge.x, edge.y));
}

TEST_F(SnapshotTest, ContainersClipAndHideWhatTheyCarry) {
    // Lamp 1 reaches 20 pixels beyond the panel's right edge: that part is not drawn.
    form.lamp(1).setLeft(3600 - 225);
    // The lamp now starts 225 pixels into a panel 240 wide, so it shows from x 248 to 262 and
    // would run on to 282. Pixel 255 is in the visible part, 265 in the cut one.
    FormPixels pixels = platform::renderFormPixels(form);
    EXPECT_TRUE(closeTo(rgb(pixels.at(255, 100)), kRedOverPanel, 2)) << "inside the panel";
    EXPECT_EQ(rgb(pixels.at(265, 100)), 0x808080u) << "beyond the panel";

    form.panel().setVisible(false);
    pixels = platform::renderFormPixels(form);
    // The area leaves out the 3-pixel frame on each side. An empty box means that the label has
    // gone with the panel too.
    EXPECT_EQ(inkBox(pixels, {3, 3, 294, 194}, 0x808080), PixelRect{})
        << "the hidden panel takes its lamps along";
}

TEST_F(SnapshotTest, LabelTextIsDrawnInItsColoursInsideItsBox) {
    form.caption().setCaption("WWWWWWWWWWWWWWWWWWWWWWWW");
    FormPixels pixels = platform::renderFormPixels(form);
    const PixelRect label{33, 33, 120, 30};
    PixelRect ink = inkBox(pixels, label, 0xFFFF80);
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(ink.x + ink.width, label.x + label.width) << "the long text runs to the box's edge";
    // Smoothed letter edges mix text and background colour, so one pixel of the pure text colour
    // is enough to prove which colour was used.
    bool solidStroke = false;
    for (int y = ink.y; y < ink.y + ink.height; ++y)
        for (int x = ink.x; x < ink.x + ink.width; ++x)
            solidStroke = solidStroke || rgb(pixels.at(x, y)) == 0x800000;
    EXPECT_TRUE(solidStroke) << "some pixels carry the full text colour";
    // inkBox looked only inside the label, so text running past it needs a check of its own: (153,
    // 43) is the first column beyond and must be plain panel.
    EXPECT_EQ(rgb(pixels.at(label.x + label.width, label.y + 10)), 0xA0C0E0u) << "clipped at the box";
}

// v / 3 horizontal (0 left, 1 right, 2 centre), v % 3 vertical (0 top, 1 middle, 2 bottom).
TEST_F(SnapshotTest, AlignmentPlacesTheTextInTheBox) {
    platform::KitLabel& label = form.caption();
    // 3000 by 600 twips are 200 by 40 pixels. The box then ends at y 73, clear of the lamps at 83,
    // whose colours inkBox would otherwise take for text.
    label.setWidth(3000);
    label.setHeight(600); // ends above the lamps
    label.setCaption("Ab");
    const PixelRect box{33, 33, 200, 40};
    PixelRect ink[9];
    for (int16_t v = 0; v < 9; ++v) {
        label.setAlignment(v);
        ink[v] = inkBox(platform::renderFormPixels(form), box, 0xFFFF80);
        ASSERT_FALSE(ink[v].empty()) << "alignment " << v;
    }
    for (int v = 0; v < 9; ++v) {
        // The four gaps between text and box tell where the text went. For alignment 7, 7 / 3 = 2
        // is centre and 7 % 3 = 1 is middle, so left and right gaps must be nearly equal.
        int gapLeft = ink[v].x - box.x;
        int gapRight = box.x + box.width - (ink[v].x + ink[v].width);
        int gapTop = ink[v].y - box.y;
        int gapBottom = box.y + box.height - (ink[v].y + ink[v].height);
        switch (v / 3) {
        case 0:
            // Letters may keep a little space at their sides, so the ink need not touch the edge.
            EXPECT_LE(gapLeft, 3) << v;
            break;
        case 1:
            EXPECT_LE(gapRight, 3) << v;
            break;
        default:
            EXPECT_LE(std::abs(gapLeft - gapRight), 2) << v;
            break;
        }
        // A line of text also has room above and below its letters, so no fixed gap is expected,
        // only that the text is nearer to the proper side.
        if (v % 3 == 0) {
            EXPECT_LT(gapTop, gapBottom) << v;
        }
        if (v % 3 == 2) {
            EXPECT_LT(gapBottom, gapTop) << v;
        }
        EXPECT_EQ(ink[v].width, ink[0].width) << "the same text, only moved: " << v;
    }
    // Middle lies halfway between top and bottom.
    int top = ink[0].y, middle = ink[1].y, bottom = ink[2].y;
    EXPECT_LE(std::abs((middle - top) - (bottom - middle)), 1);
    // Without this, text that never moved would satisfy the halfway check, with all three
    // positions equal.
    EXPECT_GT(bottom - top, 10);
}

TEST_F(SnapshotTest, RightToLeftTextRunsFromTheRightEdge) {
    platform::KitLabel& label = form.caption();
    label.setWidth(3000);
    label.setCaption("\u0645\u0635\u0628\u0627\u062D"); // an Arabic word
    const PixelRect box{33, 33, 200, 30};
    // Alignment 3 is right and top, 0 is left and top. The writing direction must not turn them
    // round: the same Arabic word stands at the left edge with 0.
    label.setAlignment(3);
    PixelRect mirrored = inkBox(platform::renderFormPixels(form), box, 0xFFFF80);
    label.setAlignment(0);
    PixelRect plain = inkBox(platform::renderFormPixels(form), box, 0xFFFF80);
    ASSERT_FALSE(mirrored.empty());
    EXPECT_GT(mirrored.width, 20) << "the Arabic letters have glyphs";
    EXPECT_LE(box.x + box.width - (mirrored.x + mirrored.width), 3);
    EXPECT_LE(plain.x - box.x, 3);
}

TEST_F(SnapshotTest, ALabelWiderThanItsPanelAlignsWithinWhatThePanelShows) {
    platform::KitLabel& label = form.caption();
    label.setWidth(6000); // 400 pixels from x 33: far past the panel's right edge at 263
    label.setCaption("\u0645\u0635\u0628\u0627\u062D");
    // Alignment 4 is right (4 / 3 = 1) and middle (4 % 3 = 1). Measured by the label's own width,
    // the text would end near x 433, far outside the panel.
    label.setAlignment(4);
    const PixelRect panelPart{33, 33, 230, 30};
    PixelRect ink = inkBox(platform::renderFormPixels(form), panelPart, 0xFFFF80);
    ASSERT_FALSE(ink.empty()) << "right-aligned text must not vanish past the panel";
    // Mirrored, it keeps from the panel's right edge the 8 pixels the label starts inside its left
    // (33 - 25), as left-aligned text does: not flush against the edge, where it looks cut.
    int gap = panelPart.x + panelPart.width - (ink.x + ink.width);
    // The text must end between x 252 and 255, as the panel's visible part ends at 263.
    EXPECT_GE(gap, 8);
    EXPECT_LE(gap, 8 + 3);
}

TEST_F(SnapshotTest, PngFileHoldsTheSamePixels) {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "ostrel-linux-snapshot-test.png";
    platform::renderFormToPng(form, path.string());
    FormPixels expected = platform::renderFormPixels(form);

    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // cairo reports a missing or broken file through the surface's status, not through a null
    // pointer, so this comes before its data is read.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), expected.width);
    EXPECT_EQ(cairo_image_surface_get_height(png), expected.height);
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    // The stride counts bytes and may exceed the width times 4, so the row is found in bytes
    // before the cast to whole pixels. The places cover the frame, the form's background, both
    // lamps and the bare panel.
    for (auto [x, y] : {std::pair{0, 0}, {10, 10}, {40, 100}, {100, 100}, {200, 150}}) {
        uint32_t got = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
        EXPECT_EQ(rgb(got), rgb(expected.at(x, y))) << x << "," << y;
    }
    // The data pointer belongs to the surface and is invalid from here on.
    cairo_surface_destroy(png);
    std::filesystem::remove(path);
}

TEST_F(SnapshotTest, SnapshotAtAnotherResolutionScalesTheLayoutNotTheFrame) {
    // At 12 twips per pixel the form's 4500 by 3000 twips become 375 by 250 pixels. The panel's
    // 300 twips become 25 instead of 20, and with the frame's unchanged 3 pixels it starts at 28.
    FormPixels pixels = platform::renderFormPixels(form, {12, 12});
    EXPECT_EQ(pixels.width, 375);
    EXPECT_EQ(pixels.height, 250);
    EXPECT_EQ(rgb(pixels.at(2, 100)), 0xC0C0C0u) << "still a 3-pixel frame";
    EXPECT_EQ(rgb(pixels.at(3, 100)), 0x808080u);
    EXPECT_EQ(rgb(pixels.at(28, 28)), 0xA0C0E0u) << "the panel starts 25 pixels inside";
    EXPECT_EQ(rgb(pixels.at(27, 28)), 0x808080u);
}

TEST_F(SnapshotTest, UnwritablePathIsAClearFailure) {
    std::string path = "/nonexistent-folder/snapshot.png";
    try {
        platform::renderFormToPng(form, path);
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        // The message must name the path, so that whoever reads it knows which file failed. An
        // exception of another type is not caught here and fails the test.
        EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
    }
}

} // namespace
} // namespace linuxtest
