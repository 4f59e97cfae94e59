// The picture cache answers from memory only while the file is still the version it decoded.

#include "platform/picture/CachedPictureLoader.h"
#include "FailureOf.h"
#include "PictureBytes.h"
#include "TestFolder.h"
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
namespace fs = std::filesystem;

// Runs a CachedPictureLoader against one-pixel GIFs in a folder of the test's own and tells a
// fresh decode from an answer out of memory by the identity of the picture or its pixels. The
// loader takes its clock as a function, and that clock decides whether a file may be kept: an hour
// ahead it may, at the epoch it may not. The tests fill the cache, change the files or the order
// of use, and load again. For rounds they also count how often the loader looks at the files.
constexpr uint32_t kRed = 0xFFFF0000;
// Pixels are 0xAARRGGBB with full alpha, so onePixelGif(0, 0, 0xFF) must decode to this value.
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
    static uint32_t onlyPixel(const PictureRef& picture) { return picture->pixels().at(0); }

    // gtest builds a new fixture for each test, so no test meets the files of another.
    TestFolder m_folder;
};

TEST_F(CachedPictureLoaderTest, AnUnchangedFileIsAnsweredFromMemoryWithThePictureDecodedFromIt) {
    CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, anHourAhead);
    const std::string file = m_folder.write("lamp.gif", onePixelGif(0xFF, 0, 0));

    PictureRef first = cache.load(file);
    PictureRef second = cache.load(file);

    EXPECT_EQ(first, second) << "decoded again";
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
             // Afterwards size and modification time are those of the red file again. A cache that
             // compared only these two would go on answering red.
             const fs::file_time_type old = fs::last_write_time(file);
             writeBytes(file, onePixelGif(0, 0, 0xFF));
             fs::last_write_time(file, old);
         },
         kBlue, 0},
        {"replaced by renaming another file over it",
         [](const std::string& file, const fs::path& folder) {
             writeBytes(folder / "new.gif", onePixelGif(0, 0, 0xFF));
             // The name now leads to another file, while the one the cache decoded was never
             // written to.
             fs::rename(folder / "new.gif", file);
         },
         kBlue, 0},
        {"removed", [](const std::string& file, const fs::path&) { fs::remove(file); }, 0,
         platform::kFileNotFound},
        {"replaced by a folder",
         [](const std::string& file, const fs::path&) {
             // create_directory makes no folder where a file stands, so the file has to go first.
             fs::remove(file);
             fs::create_directory(file);
         },
         0, platform::kFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        // The case before may have left a file, a folder or nothing under this name, and
        // remove_all copes with all three.
        fs::remove_all(m_folder / "lamp.gif");
        const std::string file = m_folder.write("lamp.gif", onePixelGif(0xFF, 0, 0));
        CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, anHourAhead);
        // The first load decodes and the second can come from memory, so the change below meets a
        // cache that already holds the red picture.
        ASSERT_EQ(onlyPixel(cache.load(file)), kRed);
        ASSERT_EQ(onlyPixel(cache.load(file)), kRed);

        c.apply(file, m_folder.path());

        PictureRef picture;
        EXPECT_EQ(failureOf([&] { picture = cache.load(file); }), c.failure);
        // Failure 0 stands for a load that succeeded. After a failed load no picture was assigned,
        // so there is no pixel to look at.
        if (c.failure == 0) {
            EXPECT_EQ(onlyPixel(picture), c.pixel);
        }
        // The same answer again: a failure leaves nothing behind that a later load could return.
        EXPECT_EQ(failureOf([&] { picture = cache.load(file); }), c.failure);
    }
}

TEST_F(CachedPictureLoaderTest, AFileYoungerThanTheFileSystemsTimeStepsIsDecodedOnEveryLoad) {
    CachedPictureLoader cache(CachedPictureLoader::kDefaultCapacity, theEpoch);
    const std::string file = m_folder.write("lamp.gif", onePixelGif(0xFF, 0, 0));

    PictureRef first = cache.load(file);
    PictureRef second = cache.load(file);

    // Both pictures show the same red pixel, so only their separate pixel storage reveals the
    // second decode.
    EXPECT_NE(first->sharedPixels(), second->sharedPixels());
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(CachedPictureLoaderTest, KeepsTheMostRecentlyUsedPicturesUpToItsCapacity) {
    CachedPictureLoader cache(3, anHourAhead);
    std::vector<std::string> files;
    for (const char* name : {"a.gif", "b.gif", "c.gif", "d.gif"})
        files.push_back(m_folder.write(name, onePixelGif(0xFF, 0, 0)));
    const auto pixelsOf = [&](int index) {
        return cache.load(files[static_cast<size_t>(index)])->sharedPixels();
    };

    auto a = pixelsOf(0);
    auto b = pixelsOf(1);
    // From oldest to newest the cache now holds a, b, c. Using a makes that b, c, a, and loading d
    // leaves c, a, d.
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
    const std::string lit = m_folder.write("lit.gif", onePixelGif(0xFF, 0, 0));
    const std::string dark = m_folder.write("dark.gif", onePixelGif(0, 0, 0xFF));
    cache.load(lit);
    cache.load(dark);
    // Sixteen lamps of two files in one round, with a nested round inside; the first lamp's pixel.
    const auto refresh = [&] {
        cache.beginRound();
        uint32_t first = onlyPixel(cache.load(lit));
        // Lamps 0 to 7 load lit and lamps 8 to 15 load dark: sixteen loads of two files, hence two
        // looks.
        for (int lamp = 1; lamp < 16; ++lamp) {
            if (lamp == 8) cache.beginRound();
            cache.load(lamp < 8 ? lit : dark);
        }
        // One end for the nested round and one for the outer. The loads at the end of the test
        // count on no round being open.
        cache.endRound();
        cache.endRound();
        return first;
    };

    // The two loads above have raised the counter already, so only the difference over the round
    // is compared.
    long before = cache.identityChecks();
    EXPECT_EQ(refresh(), kRed);
    EXPECT_EQ(cache.identityChecks() - before, 2);

    m_folder.write("lit.gif", onePixelGif(0, 0, 0xFF)); // the same size: only the file's times tell
    EXPECT_EQ(refresh(), kBlue);

    before = cache.identityChecks();
    cache.load(dark);
    cache.load(dark);
    EXPECT_EQ(cache.identityChecks() - before, 2) << "outside a round every load looks at the file";
}
