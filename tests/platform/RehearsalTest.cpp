// The rehearsal's faults on the headless backend and on the picture source: each fails only what it
// names, and the picture loads are counted, failed ones too.

#include "ostrel-check/Rehearsal.h"
#include "FailureOf.h"
#include "backends/headless/HeadlessBackend.h"
#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/FaultTargets.h"
#include "ostrel-check/RehearsalEnvironment.h"
#include "ostrel-check/RehearsedPictures.h"
#include "platform/picture/CachedPictureLoader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

namespace {

class RehearsalTest : public ::testing::Test {
  protected:
    // Declaration order matters: the backend is built on the switches, and the pictures on the
    // backend's rehearsal and the file loader. Members are destroyed in reverse, so nothing
    // outlives what it was built on.
    player::FaultSwitches faults;
    player::Rehearsed<platform::HeadlessBackend> backend{faults};
    platform::CachedPictureLoader files;
    player::RehearsedPictures pictures{backend.rehearsal(), files};
};

TEST_F(RehearsalTest, TheMetricsFaultFailsOnlyTheProgramsReading) {
    backend.setTwipsPerPixel(12, 10);
    EXPECT_EQ(backend.screenTwipsPerPixelX(), 12.0f);
    EXPECT_EQ(backend.screenTwipsPerPixelY(), 10.0f);
    // The switch is thrown after the backend has already answered, so a fault must be looked up at
    // each reading and not once at construction.
    faults.switchOn("metrics");
    EXPECT_EQ(failureOf([&] { backend.screenTwipsPerPixelX(); }), platform::kInvalidProcedureCall);
    EXPECT_EQ(failureOf([&] { backend.screenTwipsPerPixelY(); }), platform::kInvalidProcedureCall);
    // The native reading goes on working under the fault, so the metrics fault touches only the
    // screenTwipsPerPixel calls.
    EXPECT_EQ(backend.nativeTwipsPerPixelX(), 12.0f);
}

TEST_F(RehearsalTest, PicturesAreRealFilesAndOneCanBeMadeToFail) {
    const std::string folder = OSTREL_ASSETS_DIR;
    const std::string lit = folder + "/Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif";
    const std::string unlit = folder + "/Standard/OstrelHeader/OstrelHeader_Check_0_1280.gif";
    backend.rehearsal().setPictureFolder(folder);
    // The target names the picture relative to the folder set above and with backslashes, while
    // load is given the full path with forward slashes. Both must come down to the same target for
    // the fault to strike.
    faults.switchOn("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");

    // The file exists and is sound, as the load after switchOff shows, so this failure comes from
    // the fault alone. It differs from the kFileNotFound that a file really missing gives below.
    EXPECT_EQ(failureOf([&] { pictures.load(lit); }), platform::kInvalidPicture);
    platform::PictureRef picture = pictures.load(unlit);
    EXPECT_EQ(picture->width(), 35);
    EXPECT_EQ(picture->fileName(), unlit);
    EXPECT_EQ(failureOf([&] { pictures.load(folder + "/Standard/OstrelHeader/missing.gif"); }),
              platform::kFileNotFound);
    faults.switchOff("picture:Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif");
    EXPECT_NE(pictures.load(lit), nullptr);
    // Four calls to load: lit under the fault, unlit, the missing file, and lit again. Two of them
    // failed and count all the same.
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
    // The second case shows that "./", doubled slashes and a trailing slash on the folder make no
    // difference. A file outside the folder, or with no folder set, keeps its whole path without
    // the leading slash.
    for (const auto& c : cases)
        EXPECT_EQ(player::fault::pictureTarget(c.folder, c.file), c.target) << c.file;
}

TEST(FaultTargets, TheListNamesEveryTargetAndNoOther) {
    for (std::string_view target : player::fault::kTargets) {
        EXPECT_TRUE(player::fault::isTarget(target));
        EXPECT_NE(player::fault::targetList().find(target), std::string::npos) << target;
    }
    // Any file name may follow "picture:", but the bare prefix is refused below. Names must match
    // whole: "metrics " with a trailing space is no target.
    EXPECT_TRUE(player::fault::isTarget("picture:a.gif"));
    for (const char* wrong : {"picture:", "Variables", "metrics ", "errors", ""})
        EXPECT_FALSE(player::fault::isTarget(wrong)) << wrong;
}

// In confirmAfter 0 can stand for "no time set" because the setting "0" itself is refused and so
// never gives a value of 0.
struct EnvironmentCase {
    const char* confirm; // OSTREL_CONFIRM_MESSAGES_AFTER_MS, null: unset
    const char* noShm;   // OSTREL_X11_NO_SHM
    long confirmAfter;   // milliseconds, 0: the operator confirms; -1: refused
    bool noSharedMemory;
};

class RehearsalEnvironmentTest : public ::testing::TestWithParam<EnvironmentCase> {};

TEST_P(RehearsalEnvironmentTest, IsReadOrRefusedSayingWhatToSet) {
    const EnvironmentCase c = GetParam();
    // Answers like getenv, with null for an unset variable. Any name other than the first gets the
    // noShm value, so a third setting would need its own branch here.
    auto lookup = [&](const char* name) {
        return std::string_view(name) == "OSTREL_CONFIRM_MESSAGES_AFTER_MS" ? c.confirm : c.noShm;
    };
    if (c.confirmAfter < 0) {
        try {
            player::rehearsalEnvironment(lookup);
            FAIL() << "accepted";
        } catch (const player::RehearsalSettingRefused& refused) {
            const std::string said = refused.what();
            // find() == 0 asks that the message begins with the variable's name, so a person sees
            // first which setting to change. Each refused row sets one bad value, and the message
            // must also offer unsetting it.
            const bool confirmRefused = said.find("OSTREL_CONFIRM_MESSAGES_AFTER_MS is '") == 0;
            EXPECT_TRUE(confirmRefused || said.find("OSTREL_X11_NO_SHM is '") == 0) << said;
            EXPECT_NE(said.find("or unset it"), std::string::npos) << said;
        }
        return;
    }
    const player::RehearsalEnvironment environment = player::rehearsalEnvironment(lookup);
    // An absent time is turned into 0 to compare with the row, since no accepted setting yields 0.
    EXPECT_EQ(environment.confirmMessagesAfter.value_or(std::chrono::milliseconds(0)).count(),
              c.confirmAfter);
    EXPECT_EQ(environment.noSharedMemory, c.noSharedMemory);
}

// The rows pin both ends of the range: 1 and 600000 are taken, 0 and 600001 refused. An empty
// value counts as unset, and "1e3" is refused because only plain digits are read as milliseconds.
INSTANTIATE_TEST_SUITE_P(
    Settings, RehearsalEnvironmentTest,
    ::testing::Values(EnvironmentCase{nullptr, nullptr, 0, false}, EnvironmentCase{"", "", 0, false},
                      EnvironmentCase{"300", "1", 300, true}, EnvironmentCase{"1", "0", 1, false},
                      EnvironmentCase{"600000", nullptr, 600000, false},
                      EnvironmentCase{"0", nullptr, -1, false}, EnvironmentCase{"600001", nullptr, -1, false},
                      EnvironmentCase{"1e3", nullptr, -1, false}, EnvironmentCase{"-5", nullptr, -1, false},
                      EnvironmentCase{"soon", nullptr, -1, false},
                      EnvironmentCase{nullptr, "yes", -1, false}));

} // namespace
