// The rehearsal's faults on the headless backend and on the picture source: each fails only what it
// names, and the picture loads are counted, failed ones too.

#include "ostrel-check/Rehearsal.h"
#include "FailureOf.h"
#include "backends/headless/HeadlessBackend.h"
#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/FaultTargets.h"
#include "ostrel-check/RehearsedPictures.h"
#include "platform/picture/CachedPictureLoader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RehearsalTest : public ::testing::Test {
  protected:
    player::FaultSwitches faults;
    player::Rehearsed<platform::HeadlessBackend> backend{faults};
    platform::CachedPictureLoader files;
    player::RehearsedPictures pictures{backend.rehearsal(), files};
};

TEST_F(RehearsalTest, TheMetricsFaultFailsOnlyTheProgramsReading) {
    backend.setTwipsPerPixel(12, 10);
    EXPECT_EQ(backend.screenTwipsPerPixelX(), 12.0f);
    EXPECT_EQ(backend.screenTwipsPerPixelY(), 10.0f);
    faults.switchOn("metrics");
    EXPECT_EQ(failureOf([&] { backend.screenTwipsPerPixelX(); }), platform::kInvalidProcedureCall);
    EXPECT_EQ(failureOf([&] { backend.screenTwipsPerPixelY(); }), platform::kInvalidProcedureCall);
    EXPECT_EQ(backend.nativeTwipsPerPixelX(), 12.0f);
}

TEST_F(RehearsalTest, PicturesAreRealFilesAndOneCanBeMadeToFail) {
    const std::string folder = OSTREL_ASSETS_DIR;
    const std::string lit = folder + "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif";
    const std::string unlit = folder + "/Standard/OstrelHeader/OstrelHeader_Check_0_1280.gif";
    backend.rehearsal().setPictureFolder(folder);
    faults.switchOn("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");

    EXPECT_EQ(failureOf([&] { pictures.load(lit); }), platform::kInvalidPicture);
    platform::PictureRef picture = pictures.load(unlit);
    EXPECT_EQ(picture->width(), 35);
    EXPECT_EQ(picture->fileName(), unlit);
    EXPECT_EQ(failureOf([&] { pictures.load(folder + "/Standard/OstrelHeader/missing.gif"); }),
              platform::kFileNotFound);
    faults.switchOff("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");
    EXPECT_NE(pictures.load(lit), nullptr);
    EXPECT_EQ(backend.rehearsal().pictureLoads(), 4);
}

TEST(FaultTargets, APictureIsNamedBelowThePictureFolderElseByItsWholeName) {
    struct {
        const char* folder;
        const char* file;
        const char* target;
    } cases[] = {
        {"/srv/pics", "/srv/pics/Standard/OstrelHeader/a.gif", "picture:Standard\\OstrelHeader\\a.gif"},
        {"/srv/pics/", "/srv/pics/./Standard//a.gif", "picture:Standard\\a.gif"},
        {"/srv/pics", "/srv/other/a.gif", "picture:srv\\other\\a.gif"},
        {"", "/srv/pics/a.gif", "picture:srv\\pics\\a.gif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::fault::pictureTarget(c.folder, c.file), c.target) << c.file;
}

TEST(FaultTargets, TheListNamesEveryTargetAndNoOther) {
    for (std::string_view target : player::fault::kTargets) {
        EXPECT_TRUE(player::fault::isTarget(target));
        EXPECT_NE(player::fault::targetList().find(target), std::string::npos) << target;
    }
    EXPECT_TRUE(player::fault::isTarget("picture:a.gif"));
    for (const char* wrong : {"picture:", "Variables", "metrics ", "errors", ""})
        EXPECT_FALSE(player::fault::isTarget(wrong)) << wrong;
}

} // namespace
