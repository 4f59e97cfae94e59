// The picture cache answers from memory only while the file is still the version it decoded.

#include "platform/picture/CachedPictureLoader.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using platform::CachedPictureLoader;
using platform::PictureRef;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// 1 x 1 whose only pixel has the colour given; every colour gives a file of the same size.
Bytes onePixel(uint8_t red, uint8_t green, uint8_t blue) {
    return {
        'G',  'I',   'F',  '8',  '9', 'a', // signature and version
        0x01, 0x00,  0x01, 0x00,           // screen 1 x 1
        0x80,                              // global colour map of 2 entries
        0x00, 0x00,                        // background index, aspect ratio
        red,  green, blue,                 // 0: the colour
        0x00, 0x00,  0x00,                 // 1: black
        0x2C,                              // image descriptor
        0x00, 0x00,  0x00, 0x00,           // left 0, top 0
        0x01, 0x00,  0x01, 0x00,           // width 1, height 1
        0x00,                              // no local colour map
        0x02,                              // LZW minimum code size 2
        0x02,                              // data block of 2 bytes
        0x44, 0x01,                        // codes clear 0 end
        0x00,                              // end of image data
        0x3B,                              // trailer
    };
}

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// An hour ahead: every file written by the test has settled.
timespec anHourAhead() {
    timespec now = CachedPictureLoader::wallClock();
    now.tv_sec += 3600;
    return now;
}

// The epoch: every file written by the test is too young to be trusted to its identity.
timespec theEpoch() {
    return timespec{};
}

class CachedPictureLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::path(::testing::TempDir()) / (std::string("picture_cache_") + info->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string write(const std::string& name, const Bytes& bytes) {
        const fs::path file = m_folder / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return file.string();
    }

    static uint32_t onlyPixel(const PictureRef& picture) { return picture->pixels().at(0); }

    static int32_t failureOf(const std::function<void()>& load) {
        try {
            load();
        } catch (const platform::Failure& failure) {
            return failure.number();
        }
        return 0;
    }

    fs::path m_folder;
};

TEST_F(CachedPictureLoaderTest, AnUnchangedFileIsAnsweredFromMemoryWithAPictureObjectOfItsOwn) {
    CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, anHourAhead);
    const std::string file = write("lamp.gif", onePixel(0xFF, 0, 0));

    PictureRef first = cache.load(file);
    PictureRef second = cache.load(file);

    EXPECT_NE(first, second); // an image control sees a new assignment, as without the cache
    EXPECT_EQ(first->sharedPixels(), second->sharedPixels()) << "decoded again";
    EXPECT_EQ(second->fileName(), file);
    EXPECT_EQ(onlyPixel(second), kRed);
}

TEST_F(CachedPictureLoaderTest, AChangedReplacedOrRemovedFileLoadsAsWithoutTheCache) {
    const struct {
        const char* change;
        std::function<void(const std::string& file, const fs::path& folder)> apply;
        uint32_t pixel;  // when the load succeeds
        int32_t failure; // otherwise
    } cases[] = {
        {"rewritten in place with other content",
         [](const std::string& file, const fs::path&) {
             std::ofstream(file, std::ios::binary | std::ios::trunc) << "GIF89a, but cut short";
         },
         0, platform::kInvalidPicture},
        {"rewritten with the same size and its old modification time set again",
         [](const std::string& file, const fs::path&) {
             const fs::file_time_type old = fs::last_write_time(file);
             const Bytes blue = onePixel(0, 0, 0xFF);
             std::ofstream(file, std::ios::binary | std::ios::trunc)
                 .write(reinterpret_cast<const char*>(blue.data()),
                        static_cast<std::streamsize>(blue.size()));
             fs::last_write_time(file, old);
         },
         kBlue, 0},
        {"replaced by renaming another file over it",
         [](const std::string& file, const fs::path& folder) {
             const Bytes blue = onePixel(0, 0, 0xFF);
             std::ofstream((folder / "new.gif").string(), std::ios::binary)
                 .write(reinterpret_cast<const char*>(blue.data()),
                        static_cast<std::streamsize>(blue.size()));
             fs::rename(folder / "new.gif", file);
         },
         kBlue, 0},
        {"removed", [](const std::string& file, const fs::path&) { fs::remove(file); }, 0,
         platform::kFileNotFound},
        {"replaced by a folder",
         [](const std::string& file, const fs::path&) {
             fs::remove(file);
             fs::create_directory(file);
         },
         0, platform::kFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        fs::remove_all(m_folder / "lamp.gif");
        const std::string file = write("lamp.gif", onePixel(0xFF, 0, 0));
        CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, anHourAhead);
        ASSERT_EQ(onlyPixel(cache.load(file)), kRed);
        ASSERT_EQ(onlyPixel(cache.load(file)), kRed);

        c.apply(file, m_folder);

        PictureRef picture;
        EXPECT_EQ(failureOf([&] { picture = cache.load(file); }), c.failure);
        if (c.failure == 0) {
            EXPECT_EQ(onlyPixel(picture), c.pixel);
        }
        // The same answer again: a failure leaves nothing behind that a later load could return.
        EXPECT_EQ(failureOf([&] { picture = cache.load(file); }), c.failure);
    }
}

TEST_F(CachedPictureLoaderTest, AFileYoungerThanTheFileSystemsTimeStepsIsDecodedOnEveryLoad) {
    CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, theEpoch);
    const std::string file = write("lamp.gif", onePixel(0xFF, 0, 0));

    PictureRef first = cache.load(file);
    PictureRef second = cache.load(file);

    EXPECT_NE(first->sharedPixels(), second->sharedPixels());
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(CachedPictureLoaderTest, KeepsTheMostRecentlyUsedPicturesUpToItsCapacity) {
    CachedPictureLoader cache(3, anHourAhead);
    std::vector<std::string> files;
    for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"})
        files.push_back(write(name, onePixel(0xFF, 0, 0)));
    const auto pixelsOf = [&](int index) {
        return cache.load(files[static_cast<size_t>(index)])->sharedPixels();
    };

    auto a = pixelsOf(0);
    auto b = pixelsOf(1);
    pixelsOf(2);
    EXPECT_EQ(pixelsOf(0), a); // a is used again: b is now the oldest
    pixelsOf(3);               // d pushes b out

    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(pixelsOf(0), a);
    EXPECT_NE(pixelsOf(1), b);
}

} // namespace

TEST_F(CachedPictureLoaderTest, ARoundLooksAtEachFileOnceAndTheNextRoundNoticesAReplacement) {
    CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, anHourAhead);
    const std::string lit = write("lit.gif", onePixel(0xFF, 0, 0));
    const std::string dark = write("dark.gif", onePixel(0, 0, 0xFF));
    cache.load(lit);
    cache.load(dark);
    // Sixteen lamps of two files in one round, with a nested round inside; the first lamp's pixel.
    const auto refresh = [&] {
        cache.beginRound();
        uint32_t first = onlyPixel(cache.load(lit));
        for (int lamp = 1; lamp < 16; ++lamp) {
            if (lamp == 8) cache.beginRound();
            cache.load(lamp < 8 ? lit : dark);
        }
        cache.endRound();
        cache.endRound();
        return first;
    };

    long before = cache.identityChecks();
    EXPECT_EQ(refresh(), kRed);
    EXPECT_EQ(cache.identityChecks() - before, 2);

    write("lit.gif", onePixel(0, 0, 0xFF)); // the same size: only the file's times tell
    EXPECT_EQ(refresh(), kBlue);

    before = cache.identityChecks();
    cache.load(dark);
    cache.load(dark);
    EXPECT_EQ(cache.identityChecks() - before, 2) << "outside a round every load looks at the file";
}
