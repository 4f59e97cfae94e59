// The GIF recorder's file as giflib's decoder reads it back: frames, their rectangles and delays, the
// loop, and colours within the palette's error.

#include "ostrel-check/GifRecorder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Records small drawn pictures with the GIF recorder and reads the file back through giflib.
// Picture supplies the pixels, DecodedGif opens the finished file and rebuilds what a viewer would
// show by laying the images over one another, and the fixture provides the path and removes the
// file afterwards. The recorder has to be finished before the file is decoded. Colours are
// compared within a tolerance, except for the panel's grey, which must come back exactly.
constexpr int kWidth = 8;
constexpr int kHeight = 6;
constexpr uint32_t kPanelGrey = 0xFFC0C0C0;
constexpr uint32_t kAmber = 0xFFF0A020; // on no level of the palette
constexpr uint32_t kDeepRed = 0xFF901010;

// An ARGB32 picture with a padded stride, as cairo may give.
struct Picture {
    // 8 pixels of 4 bytes plus 8 bytes of padding make rows of 40 bytes. Code that took width × 4
    // as the row length would read every row after the first from the wrong place.
    static constexpr int kStride = kWidth * 4 + 8;
    std::vector<unsigned char> bytes = std::vector<unsigned char>(kStride * kHeight);
    Picture() { fill(0, 0, kWidth, kHeight, kPanelGrey); }
    // The rectangle must lie inside the picture, as nothing is clipped. Pixel (2, 1) starts at
    // byte 1 × 40 + 2 × 4 = 48.
    void fill(int left, int top, int width, int height, uint32_t color) {
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x)
                std::memcpy(&bytes[static_cast<size_t>(y * kStride + x * 4)], &color, 4);
    }
    // The frame points into bytes rather than copying them, so it is valid only while the picture
    // lives, and a later fill shows through it.
    player::Argb32Frame frame() const { return {bytes.data(), kWidth, kHeight, kStride}; }
};

// A file that can not be opened or read is reported as a failed expectation, which does not stop
// the test. The caller therefore has to check gif for null before using the other methods.
struct DecodedGif {
    explicit DecodedGif(const std::string& path) {
        int error = 0;
        gif = DGifOpenFileName(path.c_str(), &error);
        if (gif && DGifSlurp(gif) != GIF_OK) error = gif->Error;
        EXPECT_EQ(error, 0) << GifErrorString(error);
    }
    ~DecodedGif() {
        int ignored = 0;
        if (gif) DGifCloseFile(gif, &ignored);
    }
    int delay(int image) {
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, image, &control), GIF_OK);
        return control.DelayTime;
    }
    // The colour at (x, y) once the first `images` images are drawn one over the other.
    uint32_t colorAt(int x, int y, int images) {
        // Images are walked in order and the last one covering the point wins. At least one must
        // cover it, or the index stays -1 and is no valid colour; the tests meet this because the
        // first image fills the whole screen.
        int index = -1;
        for (int i = 0; i < images; ++i) {
            const GifImageDesc& d = gif->SavedImages[i].ImageDesc;
            if (x >= d.Left && x < d.Left + d.Width && y >= d.Top && y < d.Top + d.Height)
                index = gif->SavedImages[i].RasterBits[(y - d.Top) * d.Width + (x - d.Left)];
        }
        const GifColorType& c = gif->SColorMap->Colors[index];
        return 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
    }
    GifFileType* gif{nullptr};
};

// The palette's levels lie 51 (red, blue) and 42.5 (green) apart.
void expectNear(uint32_t shown, uint32_t drawn) {
    // The nearest level is at most half a step away: 25.5 for red and blue, 21.25 for green, cut
    // to whole numbers. For kAmber's red, 240, the nearest level is 255, a difference of 15.
    for (int shift : {16, 8, 0}) {
        int difference = int((shown >> shift) & 0xFF) - int((drawn >> shift) & 0xFF);
        EXPECT_LE(std::abs(difference), shift == 8 ? 21 : 25) << std::hex << shown << " for " << drawn;
    }
}

class GifRecorderTest : public testing::Test {
  protected:
    void TearDown() override { fs::remove(path); }
    // Unique per run: the same test may run in several build trees at once.
    std::string path =
        (fs::temp_directory_path() / ("ostrel-record-" + std::to_string(std::random_device()()) + ".gif"))
            .string();
};

TEST_F(GifRecorderTest, WritesChangedRectanglesWithTheirDelaysAndLoops) {
    Picture picture;
    {
        player::GifRecorder recorder(path, kWidth, kHeight);
        picture.fill(1, 1, 2, 2, kAmber);
        recorder.addFrame(picture.frame(), 100);
        picture.fill(4, 2, 3, 2, kDeepRed);
        recorder.addFrame(picture.frame(), 254);
        recorder.addFrame(picture.frame(), 131); // nothing changed: the frame before shows longer
        picture.fill(1, 1, 1, 1, kPanelGrey);
        recorder.addFrame(picture.frame(), 40);
        recorder.finish();
        EXPECT_EQ(recorder.framesWritten(), 3);
    }

    DecodedGif decoded(path);
    ASSERT_NE(decoded.gif, nullptr);
    EXPECT_EQ(decoded.gif->SWidth, kWidth);
    EXPECT_EQ(decoded.gif->SHeight, kHeight);
    ASSERT_EQ(decoded.gif->ImageCount, 3);
    // Delays are given in milliseconds and stored in hundredths of a second. The second image
    // carries 254 + 131 = 385 ms, stored as 39; rounding the two parts separately would give 25 +
    // 13 = 38. Each rectangle is just the area that changed since the frame before.
    struct {
        int left, top, width, height, delay;
    } expected[] = {{0, 0, kWidth, kHeight, 10}, {4, 2, 3, 2, 39}, {1, 1, 1, 1, 4}};
    for (int i = 0; i < 3; ++i) {
        const GifImageDesc& d = decoded.gif->SavedImages[i].ImageDesc;
        EXPECT_EQ(
            (std::vector<int>{d.Left, d.Top, d.Width, d.Height}),
            (std::vector<int>{expected[i].left, expected[i].top, expected[i].width, expected[i].height}))
            << "image " << i;
        EXPECT_EQ(decoded.delay(i), expected[i].delay) << "image " << i;
    }
    // Grey 192 lies on none of the evenly spaced levels, so an exact match needs a palette entry
    // of its own.
    EXPECT_EQ(decoded.colorAt(0, 0, 1), kPanelGrey); // the panel's grey is in the palette
    expectNear(decoded.colorAt(2, 2, 3), kAmber);
    expectNear(decoded.colorAt(5, 3, 3), kDeepRed);
    EXPECT_EQ(decoded.colorAt(1, 1, 3), kPanelGrey);

    // NETSCAPE2.0 with a loop count of 0: for ever.
    const SavedImage& first = decoded.gif->SavedImages[0];
    bool loops = false;
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
        // The loop count takes two neighbouring blocks: the 11 byte application name, then 3 bytes
        // holding the number 1 and the count, low byte first. That is why the loop stops one block
        // short of the end.
        loops = loops || (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 &&
                          next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0);
    }
    EXPECT_TRUE(loops);
}

TEST_F(GifRecorderTest, RefusesWhatItCannotWrite) {
    EXPECT_THROW(player::GifRecorder("/nonexistent-folder/run.gif", kWidth, kHeight), std::runtime_error);
    player::GifRecorder recorder(path, kWidth, kHeight);
    Picture picture;
    // One column narrower than the recorder was built for; the pixels behind it are still valid,
    // so only the size can be the cause of the refusal.
    player::Argb32Frame smaller = picture.frame();
    smaller.width -= 1;
    EXPECT_THROW(recorder.addFrame(smaller, 10), std::invalid_argument);
}

} // namespace
