// Lamp pictures that are cut short, empty, oversized, no GIF or no file at all: the loader fails
// cleanly, the operator is told once per lamp that is due, the lamp shows nothing, and the
// component goes on.

#include "ConsistentPanel.h"
#include "PictureBytes.h"
#include "TestFolder.h"
#include "TestHost.h"

#include "platform/kit/KitFileNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The intact pictures; the tests read and copy from here and write their damaged ones into a
// folder of their own.
const fs::path kLamps = fs::path(OSTREL_ASSETS_DIR) / "Standard" / "OstrelHeader";
constexpr const char* kLitName = "Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif";

Bytes litLamp() {
    return readBytes(kLamps / "OstrelHeader_Check_1_1280.gif");
}

// One way to spoil the lit lamp's picture. make receives the path the component will look at and
// may leave nothing there; name becomes part of the test's name.
struct BadPicture {
    const char* name;
    std::function<void(const fs::path& lit)> make;
};

const BadPicture kBadPictures[] = {
    {"CutShort",
     [](const fs::path& lit) {
         Bytes bytes = litLamp();
         // The signature and the screen size at the front stay intact, so the file starts out as a
         // GIF and breaks off later.
         bytes.resize(100);
         writeBytes(lit, bytes);
     }},
    {"Empty", [](const fs::path& lit) { writeBytes(lit, {}); }},
    {"ScreenOfMaximalSize",
     [](const fs::path& lit) {
         // In a GIF the screen width and height follow the six signature bytes, two bytes each, so
         // this claims 65535 x 65535 for a small file.
         writeBytes(lit, patched(litLamp(), 6, {0xFF, 0xFF, 0xFF, 0xFF}));
     }},
    {"ScreenOfZeroSize",
     [](const fs::path& lit) {
         writeBytes(lit, patched(litLamp(), 6, {0, 0, 0, 0}));
     }},
    {"LargerThanAnyPicture",
     [](const fs::path& lit) {
         writeBytes(lit, litLamp());
         fs::resize_file(lit, 65 * 1024 * 1024); // sparse: nothing of it is ever read
     }},
    {"Text",
     [](const fs::path& lit) {
         writeBytes(lit, Bytes{'n', 'o', ' ', 'G', 'I', 'F'});
     }},
    {"Folder", [](const fs::path& lit) { fs::create_directory(lit); }},
    {"Missing", [](const fs::path&) {}},
};

class HostilePictures : public ::testing::TestWithParam<BadPicture> {
  protected:
    // Supplies only the dark lamp's picture. The lit one is left to each case, so a failure to
    // load can come from that file alone.
    void SetUp() override {
        fs::create_directories(m_folder / "Standard" / "OstrelHeader");
        fs::copy_file(kLamps / "OstrelHeader_Check_0_1280.gif",
                      m_folder / "Standard" / "OstrelHeader" / "OstrelHeader_Check_0_1280.gif");
    }

    TestFolder m_folder;
};

TEST_P(HostilePictures, TheOperatorIsToldPerLampAndTheLampShowsNothing) {
    GetParam().make(m_folder / "Standard" / "OstrelHeader" / "OstrelHeader_Check_1_1280.gif");
    TestHost host;
    host.kit.setPictureFolder(m_folder.path().string());
    host.headless.rehearsal().setPictureFolder(m_folder.path().string());
    // 0x0F lights lamps 0 to 3 of the current column; the other twelve lamps are dark and use the
    // intact picture.
    host.setWords(0x0F, 0x00);

    EXPECT_NO_THROW(host.call("ShowMe"));

    const std::string message =
        "Picture '" + platform::resolveInFolder(m_folder.path().string(), kLitName) + "' can not be loaded !";
    // Four messages with the same text: the lit lamps share one file, yet each lamp that needs it
    // reports the failure.
    EXPECT_EQ(host.headless.messages(), std::vector<std::string>(4, message));
    for (int16_t i = 0; i < 8; ++i) {
        const platform::PictureRef& picture =
            host.window().controlAs<platform::Image>("Aktuell", i).picture();
        EXPECT_EQ(picture == nullptr, i < 4) << "Aktuell(" << i << ")";
    }
    // An unreadable picture is a matter for the operator's message and leaves no entry in the
    // reports.
    EXPECT_TRUE(host.reports().empty());

    // Steady while nothing changes; a lamp that goes dark gets its picture.
    host.headless.advance(1500);
    // The refresh takes over the status word even when a picture failed, so an unchanged bit is
    // not tried again at each tick and the count stays at four.
    EXPECT_EQ(host.headless.messages().size(), 4u);
    // Clearing the word changes bits 0 to 3, so these lamps now ask for the dark picture, which
    // loads, and the panel is complete without a further message.
    host.setWords(0x00, 0x00);
    host.headless.advance(500);
    EXPECT_EQ(host.headless.messages().size(), 4u);
    EXPECT_TRUE(consistentPanel(host, {0, 0}));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, HostilePictures, ::testing::ValuesIn(kBadPictures),
                         [](const ::testing::TestParamInfo<BadPicture>& kind) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ, which binds the name of each entry in kBadPictures.
                             return std::string(kind.param.name);
                         });

} // namespace
