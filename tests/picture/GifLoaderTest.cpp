#include "platform/picture/GifLoader.h"
#include "FailureOf.h"
#include "PictureBytes.h"
#include "TestFolder.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::Failure;
using platform::loadGifPicture;

// 3 x 2, four global colours, index 3 transparent.
const Bytes kSmall = {
    'G',  'I',  'F',  '8',  '9', 'a', // signature and version
    0x03, 0x00,                       // screen width 3
    0x02, 0x00,                       // screen height 2
    0x91,                             // global colour map, colour resolution 2 bits, 4 entries
    0x00,                             // background index
    0x00,                             // no aspect ratio
    0xFF, 0x00, 0x00,                 // 0: red
    0x00, 0xFF, 0x00,                 // 1: green
    0x00, 0x00, 0xFF,                 // 2: blue
    0xFF, 0xFF, 0xFF,                 // 3: white, made transparent below
    0x21, 0xF9, 0x04,                 // graphics control extension, 4 bytes
    0x01,                             // transparent index is valid
    0x00, 0x00,                       // no delay
    0x03,                             // transparent index 3
    0x00,                             // end of extension
    0x2C,                             // image descriptor (offset 33)
    0x00, 0x00, 0x00, 0x00,           // left 0, top 0
    0x03, 0x00, 0x02, 0x00,           // width 3, height 2
    0x00,                             // no local colour map, not interlaced
    0x02,                             // LZW minimum code size 2
    0x04,                             // data block of 4 bytes
    0x44, 0x34, 0x12, 0x05,           // codes clear 0 1 2 3 2 1 end: pixels 0 1 2 / 3 2 1
    0x00,                             // end of image data
    0x3B,                             // trailer
};
constexpr std::size_t kSmallScreenWidth = 6;
constexpr std::size_t kSmallPacked = 10;
constexpr std::size_t kSmallColourMap = 13;
constexpr std::size_t kSmallImageLeft = 34;
constexpr std::size_t kSmallImageData = 45;

// Screen 3 x 4 without global colours. The first frame covers columns 1 and 2, is interlaced (rows
// stored 0, 2, 1, 3) and brings two colours of its own; a second, white frame must be left unread.
const Bytes kInterlaced = {
    'G',  'I',  'F',  '8',  '9', 'a', // signature and version
    0x03, 0x00, 0x04, 0x00,           // screen 3 x 4
    0x00,                             // no global colour map
    0x00, 0x00,                       // background index, aspect ratio
    0x2C,                             // first image descriptor
    0x01, 0x00, 0x00, 0x00,           // left 1, top 0
    0x02, 0x00, 0x04, 0x00,           // width 2, height 4
    0xC0,                             // local colour map of 2 entries, interlaced
    0x10, 0x20, 0x30,                 // 0: dark blue-grey
    0x40, 0x50, 0x60,                 // 1: lighter blue-grey
    0x02,                             // LZW minimum code size 2
    0x04,                             // data block of 4 bytes
    0x04, 0x62, 0xA1, 0x05,           // codes clear 0 0 1 6 1 10 end: stored rows 00 10 01 11
    0x00,                             // end of image data
    0x2C,                             // second image descriptor
    0x00, 0x00, 0x00, 0x00,           // left 0, top 0
    0x03, 0x00, 0x04, 0x00,           // width 3, height 4
    0x80,                             // local colour map of 2 entries, not interlaced
    0xFF, 0xFF, 0xFF,                 // 0: white
    0xFF, 0xFF, 0xFF,                 // 1: white
    0x02,                             // LZW minimum code size 2
    0x03,                             // data block of 3 bytes
    0x84, 0x8F, 0x56,                 // codes clear 0 6 7 8 6 end: twelve pixels 0
    0x00,                             // end of image data
    0x3B,                             // trailer
};

// 1 x 1 with two colours whose only pixel is index 3.
const Bytes kIndexBeyondColours = onePixelGif(0xFF, 0xFF, 0xFF, 3);

Bytes erased(Bytes bytes, std::size_t offset, std::size_t count) {
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + count));
    return bytes;
}

Bytes truncated(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

class GifLoaderTest : public ::testing::Test {
  protected:
    TestFolder m_folder;
};

TEST_F(GifLoaderTest, DecodesExactPixelsWithTransparency) {
    const std::string file = m_folder.write("small.gif", kSmall);
    const platform::PictureRef picture = loadGifPicture(file);

    EXPECT_EQ(picture->fileName(), file);
    EXPECT_EQ(picture->width(), 3);
    EXPECT_EQ(picture->height(), 2);
    const std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,  //
                                            0x00000000, 0xFF0000FF, 0xFF00FF00}; //
    EXPECT_EQ(picture->pixels(), expected);
}

TEST_F(GifLoaderTest, ReadsOnlyTheFirstFrameDeinterlacedInItsOwnColours) {
    const platform::PictureRef picture = loadGifPicture(m_folder.write("interlaced.gif", kInterlaced));

    ASSERT_EQ(picture->width(), 3);
    ASSERT_EQ(picture->height(), 4);
    constexpr uint32_t kDark = 0xFF102030;
    constexpr uint32_t kLight = 0xFF405060;
    // Column 0 lies outside the frame and stays transparent.
    const std::vector<uint32_t> expected = {0, kDark,  kDark,  //
                                            0, kDark,  kLight, //
                                            0, kLight, kDark,  //
                                            0, kLight, kLight};
    EXPECT_EQ(picture->pixels(), expected);
}

TEST_F(GifLoaderTest, FileThatCannotBeOpenedFailsWithFileNotFound) {
    const std::string cases[] = {(m_folder / "missing.gif").string(), m_folder.path().string(), ""};
    for (const std::string& fileName : cases) {
        SCOPED_TRACE(fileName);
        try {
            loadGifPicture(fileName);
            ADD_FAILURE() << "loaded";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.number(), platform::kFileNotFound);
            EXPECT_EQ(failure.description(), "File not found");
        }
    }
}

TEST_F(GifLoaderTest, FileThatIsNoReadableGifFailsWithInvalidPicture) {
    const std::string text = "this is a text file, not a picture\n";
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"garbage", Bytes(text.begin(), text.end())},
        {"header only", truncated(kSmall, 8)},
        {"cut in the colour map", truncated(kSmall, kSmallColourMap + 5)},
        {"cut in the image data", truncated(kSmall, kSmallImageData + 2)},
        {"cut before the image data ends", truncated(kSmall, kSmallImageData + 4)},
        {"no frame", patched(truncated(kSmall, kSmallColourMap + 12 + 1), kSmallColourMap + 12, {0x3B})},
        {"zero width", patched(kSmall, kSmallScreenWidth, {0x00, 0x00})},
        {"zero height", patched(kSmall, kSmallScreenWidth + 2, {0x00, 0x00})},
        {"side too large", patched(kSmall, kSmallScreenWidth, {0x20, 0x4E})},             // 20000 x 2
        {"area too large", patched(kSmall, kSmallScreenWidth, {0x00, 0x20, 0x00, 0x20})}, // 8192 x 8192
        {"frame beyond the right edge", patched(kSmall, kSmallImageLeft, {0x01, 0x00})},
        {"frame beyond the bottom edge", patched(kSmall, kSmallImageLeft + 2, {0x01, 0x00})},
        {"no colour map", patched(erased(kSmall, kSmallColourMap, 12), kSmallPacked, {0x11})},
        {"index beyond the colour map", kIndexBeyondColours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf([&] { loadGifPicture(m_folder.write("bad.gif", c.bytes)); }),
                  platform::kInvalidPicture);
    }
}

} // namespace
