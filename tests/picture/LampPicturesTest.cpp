// The lamp pictures that ship in assets, read by the platform's loader.

#include "platform/picture/GifLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using platform::Picture;
using platform::PictureRef;

constexpr uint32_t kPanel = 0xFFC0C0C0;

// The resolution selects the file by its name; the size is the side in pixels the square picture
// must have.
struct LampSize {
    int resolution;
    int size;
};
constexpr LampSize kLampSizes[] = {{1280, 35}, {1024, 26}, {800, 20}};

// For example, lit at 1280 ends in "OstrelHeader_Check_1_1280.gif".
PictureRef loadLamp(bool lit, int resolution) {
    return platform::loadGifPicture(std::string(OSTREL_ASSETS_DIR) +
                                    "/Standard/OstrelHeader/OstrelHeader_Check_" + (lit ? "1_" : "0_") +
                                    std::to_string(resolution) + ".gif");
}

// What an eye without colour vision goes by.
double luminance(uint32_t pixel) {
    // The Rec. 709 weights add up to 1, so a grey keeps its own level: the panel's 0xC0 gives 192
    // on a scale of 0 to 255.
    return 0.2126 * ((pixel >> 16) & 0xFF) + 0.7152 * ((pixel >> 8) & 0xFF) + 0.0722 * (pixel & 0xFF);
}

double meanLuminance(const Picture& picture) {
    double sum = 0;
    for (uint32_t pixel : picture.pixels())
        sum += luminance(pixel);
    return sum / static_cast<double>(picture.pixels().size());
}

// Hue in degrees, for pixels with colour enough to have one.
double hueOf(uint32_t pixel) {
    // The chroma is a divisor, so a grey pixel must not be passed in; the amber test filters by
    // chromaOf() first. 0xFFFFBF00 gives 191 / 255 * 60, about 45 degrees.
    const double red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    const double high = std::max({red, green, blue});
    const double chroma = high - std::min({red, green, blue});
    double hue = high == red     ? (green - blue) / chroma
                 : high == green ? 2 + (blue - red) / chroma
                                 : 4 + (red - green) / chroma;
    // Hues between magenta and red come out negative, and adding 360 before fmod brings them into
    // 0 to 360: -30 becomes 330.
    return std::fmod(hue * 60 + 360, 360);
}

int chromaOf(uint32_t pixel) {
    const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    return std::max({red, green, blue}) - std::min({red, green, blue});
}

// The pixels that stand out from the panel by brightness alone.
std::vector<bool> silhouette(const Picture& picture) {
    // With the panel at 192, a pixel belongs to the shape when its luminance is below 172 or above
    // 212.
    std::vector<bool> shape;
    for (uint32_t pixel : picture.pixels())
        shape.push_back(std::abs(luminance(pixel) - luminance(kPanel)) > 20);
    return shape;
}

TEST(LampPictures, EachLoadsAtItsSizeOpaqueOnThePanel) {
    for (const LampSize& lamp : kLampSizes) {
        for (bool lit : {true, false}) {
            SCOPED_TRACE(std::to_string(lamp.resolution) + (lit ? " lit" : " unlit"));
            const PictureRef picture = loadLamp(lit, lamp.resolution);
            ASSERT_EQ(picture->width(), lamp.size);
            ASSERT_EQ(picture->height(), lamp.size);
            // A transparent pixel would have alpha 0 and let whatever lies behind the lamp show
            // through.
            for (uint32_t pixel : picture->pixels())
                ASSERT_EQ(pixel >> 24, 0xFFu);
            // The first and last pixels are opposite corners, which must blend into the panel
            // around the lamp.
            EXPECT_EQ(picture->pixels().front(), kPanel);
            EXPECT_EQ(picture->pixels().back(), kPanel);
        }
    }
}

TEST(LampPictures, LitLampIsBrighterAndShapedDifferently) {
    for (const LampSize& lamp : kLampSizes) {
        SCOPED_TRACE(lamp.resolution);
        const PictureRef lit = loadLamp(true, lamp.resolution);
        const PictureRef unlit = loadLamp(false, lamp.resolution);

        EXPECT_GT(meanLuminance(*lit), meanLuminance(*unlit) + 40);

        const std::vector<bool> litShape = silhouette(*lit);
        const std::vector<bool> unlitShape = silhouette(*unlit);
        int either = 0;
        int onlyOne = 0;
        // One index serves both shapes, which relies on the lit and unlit pictures having the same
        // size.
        for (std::size_t i = 0; i < litShape.size(); ++i) {
            either += litShape[i] || unlitShape[i];
            onlyOne += litShape[i] != unlitShape[i];
        }
        // More than a quarter of the pixels in either shape must belong to just one: with 400 in
        // either, at least 101.
        EXPECT_GT(onlyOne, either / 4) << "the two silhouettes are too much alike";
    }
}

// A lit lamp marks an active cause, an abnormal condition: every coloured pixel is amber
// (about 45 degrees), none the green of "normal"; the unlit lamp has no colour at all.
TEST(LampPictures, LitLampIsAmberAndUnlitLampGrey) {
    for (const LampSize& lamp : kLampSizes) {
        SCOPED_TRACE(lamp.resolution);
        const PictureRef lit = loadLamp(true, lamp.resolution);
        int coloured = 0;
        for (uint32_t pixel : lit->pixels()) {
            // Near-grey pixels are passed over, because their hue is undefined or swings with tiny
            // differences.
            if (chromaOf(pixel) < 40) continue;
            ++coloured;
            ASSERT_GE(hueOf(pixel), 30.0) << std::hex << pixel;
            ASSERT_LE(hueOf(pixel), 50.0) << std::hex << pixel;
        }
        // Keeps the hue checks from passing on a picture with hardly any colour: a side of 35
        // needs more than 1225 / 4 = 306 coloured pixels.
        EXPECT_GT(coloured, lamp.size * lamp.size / 4);
        const PictureRef unlit = loadLamp(false, lamp.resolution);
        // Channels may differ by up to 7, so a grey that is slightly off still passes.
        for (uint32_t pixel : unlit->pixels())
            ASSERT_LT(chromaOf(pixel), 8) << std::hex << pixel;
    }
}

} // namespace
