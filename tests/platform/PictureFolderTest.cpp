// The file-name service on a real picture folder with real links: a name is served only where its
// file lies beneath the folder, and the name it serves is free of links.

#include "platform/kit/KitFileNames.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// TOP/pictures is the picture folder; TOP/outside holds what must never be served.
class PictureFolderTest : public ::testing::Test {
  protected:
    PictureFolderTest() {
        fs::create_directories(m_top / "outside" / "OstrelHeader");
        write(m_top / "outside" / "secret.gif");
        write(m_top / "outside" / "OstrelHeader" / "a.gif");
        fs::create_directories(folder());
    }
    ~PictureFolderTest() override {
        std::error_code ignored;
        fs::remove_all(m_top, ignored);
    }

    fs::path folder() const { return m_top / "pictures"; }

    // "a/b.gif" makes a file, "a -> target" a link; "@" in a target stands for the top folder.
    void make(const std::string& entry) {
        const size_t arrow = entry.find(" -> ");
        if (arrow == std::string::npos) {
            fs::create_directories((folder() / entry).parent_path());
            write(folder() / entry);
            return;
        }
        const fs::path link = folder() / entry.substr(0, arrow);
        std::string target = entry.substr(arrow + 4);
        if (target.front() == '@') target = m_top.string() + target.substr(1);
        fs::create_directories(link.parent_path());
        fs::create_symlink(target, link);
    }

    // The name below the folder that the service serves; nothing when it refuses with 52.
    std::optional<std::string> served(const std::string& relativeName) {
        try {
            const std::string full = platform::resolveInFolder(folder().string(), relativeName);
            return full.substr(folder().string().size() + 1);
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number(), 52) << failure.description();
            return std::nullopt;
        }
    }

  private:
    static void write(const fs::path& file) { std::ofstream(file) << "GIF89a"; }

    fs::path m_top = fs::temp_directory_path() / ("ostrel-picture-folder-" + std::to_string(getpid()));
};

TEST_F(PictureFolderTest, ServesOnlyWhatLiesBeneathTheFolder) {
    const std::optional<std::string> refused;
    struct {
        const char* what;
        std::vector<std::string> entries;
        std::string name;
        std::optional<std::string> served;
    } cases[] = {
        {"plain name",
         {"Standard/OstrelHeader/a.gif"},
         "Standard\\OstrelHeader\\a.gif",
         "Standard/OstrelHeader/a.gif"},
        {"folder link to outside", {"Standard -> ../outside"}, "Standard\\OstrelHeader\\a.gif", refused},
        {"file link to outside", {"Standard/a.gif -> ../../outside/secret.gif"}, "Standard\\a.gif", refused},
        {"link through a folder outside",
         {"Standard/a.gif -> ../../outside/../pictures/b.gif", "b.gif"},
         "Standard\\a.gif",
         refused},
        {"absolute link outside", {"a.gif -> @/outside/secret.gif"}, "a.gif", refused},
        {"absolute link inside", {"a.gif -> @/pictures/b.gif", "b.gif"}, "a.gif", refused},
        {"chain that leaves and comes back",
         {"a.gif -> Bilder/b.gif", "Bilder/b.gif -> ../../pictures/c.gif", "c.gif"},
         "a.gif",
         refused},
        {"folder link inside",
         {"Bilder/OstrelHeader/a.gif", "Standard -> Bilder"},
         "Standard\\OstrelHeader\\a.gif",
         "Bilder/OstrelHeader/a.gif"},
        {"file link up inside",
         {"Bilder/a.gif", "Standard/OstrelHeader/a.gif -> ../../Bilder/a.gif"},
         "Standard\\OstrelHeader\\a.gif",
         "Bilder/a.gif"},
        {"chain inside",
         {"a.gif -> b.gif", "b.gif -> Bilder/../Bilder/c.gif", "Bilder/c.gif"},
         "a.gif",
         "Bilder/c.gif"},
        {"missing file, as spelled",
         {"Standard/OstrelHeader/a.gif"},
         "Standard\\OstrelHeader\\b.gif",
         "Standard/OstrelHeader/b.gif"},
        {"dangling link inside, as spelled", {"a.gif -> gone.gif"}, "a.gif", "a.gif"},
        {"missing file behind a link outside", {"Standard -> ../outside/gone"}, "Standard\\a.gif", refused},
        {"link loop, as spelled", {"a.gif -> b.gif", "b.gif -> a.gif"}, "a.gif", "a.gif"},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        for (const std::string& entry : c.entries)
            make(entry);
        EXPECT_EQ(served(c.name), c.served) << c.what;
    }
}

TEST_F(PictureFolderTest, ALinkPutInAfterAGoodAnswerIsRefusedInTheNextRound) {
    // Rounds of picture loads: the first answer in round `first`, the link put in, then asked in `then`.
    struct {
        const char* what;
        uint64_t first;
        uint64_t then;
    } cases[] = {
        {"the next round", 1, 2},
        {"outside rounds", 0, 0},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        make("Standard/OstrelHeader/a.gif");
        uint64_t round = c.first;
        const std::string folderName = folder().string();
        platform::KitFileNames service(folderName, [&] { return round; });
        EXPECT_EQ(service.fullName("Standard\\OstrelHeader\\a.gif"),
                  folderName + "/Standard/OstrelHeader/a.gif");

        fs::remove_all(folder() / "Standard");
        make("Standard -> ../outside");
        round = c.then;
        try {
            service.fullName("Standard\\OstrelHeader\\a.gif");
            ADD_FAILURE() << c.what << ": a link out of the folder was followed";
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number(), 52) << c.what;
            EXPECT_NE(failure.description().find("a link on its way leads out of it"), std::string::npos)
                << c.what;
        }
    }
}

} // namespace
