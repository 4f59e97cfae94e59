// The file-name service on a real picture folder with real links: a name is served only where its
// file lies beneath the folder, and the name it serves is free of links. Checked by the kernel or
// walked, it serves the same names; checked by the kernel, the loader reads the file it checked.

#include "FailureOf.h"
#include "PictureBytes.h"
#include "platform/kit/KitFileNames.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/picture/PictureFile.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// TOP/pictures is the picture folder; TOP/outside holds what must never be served.
class PictureFolderTest : public ::testing::Test {
  protected:
    // The outside folder mirrors the names the cases ask for: with "Standard -> ../outside", the
    // name Standard\OstrelHeader\a.gif leads to a file that exists, so a refusal cannot be
    // mistaken for a missing file.
    PictureFolderTest() {
        fs::create_directories(m_top / "outside" / "OstrelHeader");
        write(m_top / "outside" / "secret.gif");
        write(m_top / "outside" / "OstrelHeader" / "a.gif");
        fs::create_directories(folder());
    }
    ~PictureFolderTest() override {
        std::error_code ignored;
        // The error code overload does not throw for a failed removal, which would end the test
        // program from inside a destructor. Links are removed themselves and not followed.
        fs::remove_all(m_top, ignored);
    }

    fs::path folder() const { return m_top / "pictures"; }

    // "a/b.gif" makes a file, "a -> target" a link; "@" in a target stands for the top folder.
    void make(const std::string& entry) {
        // For "Standard -> ../outside" the arrow is found at 8: the link is the text before it,
        // and the target starts at 8 + 4 = 12, just past the four characters of the arrow.
        const size_t arrow = entry.find(" -> ");
        if (arrow == std::string::npos) {
            fs::create_directories((folder() / entry).parent_path());
            write(folder() / entry);
            return;
        }
        const fs::path link = folder() / entry.substr(0, arrow);
        std::string target = entry.substr(arrow + 4);
        // "@/pictures/b.gif" becomes the top folder's path followed by "/pictures/b.gif", an
        // absolute target. Other targets stay relative, and the system reads them from the folder
        // that holds the link.
        if (target.front() == '@') target = m_top.string() + target.substr(1);
        fs::create_directories(link.parent_path());
        // The target is stored as text and need not exist, which lets the cases build dangling
        // links and loops.
        fs::create_symlink(target, link);
    }

    using Resolver = std::function<std::string(const std::string& folder, const std::string& relativeName)>;

    // The name below the folder that the service serves; nothing when it refuses with 52.
    std::optional<std::string> served(const std::string& relativeName, const Resolver& resolver = walkOnly) {
        try {
            const std::string full = resolver(folder().string(), relativeName);
            // Cuts off the folder and the separator after it, so TOP/pictures/Bilder/a.gif is
            // compared as "Bilder/a.gif". The resolver has to return a name that starts with the
            // folder as it was passed in.
            return full.substr(folder().string().size() + 1);
        } catch (const platform::Failure& failure) {
            // Another failure number fails the test here, since the empty result alone would look
            // like the expected refusal.
            EXPECT_EQ(failure.number(), 52) << failure.description();
            return std::nullopt;
        }
    }

    static std::string walkOnly(const std::string& folder, const std::string& relativeName) {
        return platform::resolveInFolder(folder, relativeName);
    }

    // Writes just a GIF signature, enough where files are looked up and not decoded; the loader
    // test writes whole pictures instead. The file's folder must exist already, as the stream does
    // not make it.
    static void write(const fs::path& file) { std::ofstream(file) << "GIF89a"; }

    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    fs::path m_top = fs::temp_directory_path() / ("ostrel-picture-folder-" + std::to_string(getpid()));
};

// One folder layout and one question to it. The entries are made in the order given, in the
// notation of make(); the name is asked with backslashes, and the answer is expected with slashes,
// or empty for a refusal.
struct FolderCase {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::optional<std::string> served;
};

// The way counts, not just its end. From pictures/Standard, the target
// ../../outside/../pictures/b.gif climbs to TOP, enters outside, leaves it and ends at
// pictures/b.gif; it is refused all the same, as is an absolute link to a file inside. A name that
// leads to no file without leaving the folder (missing, dangling or looping) is served as spelled.
std::vector<FolderCase> folderCases() {
    const std::optional<std::string> refused;
    return {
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
}

TEST_F(PictureFolderTest, ServesOnlyWhatLiesBeneathTheFolder) {
    for (const FolderCase& c : folderCases()) {
        // Each case starts from an empty picture folder, so links of the case before cannot change
        // the answer. TOP/outside stays, because the links point to it.
        fs::remove_all(folder());
        fs::create_directories(folder());
        for (const std::string& entry : c.entries)
            make(entry);
        EXPECT_EQ(served(c.name), c.served) << c.what;
    }
}

TEST_F(PictureFolderTest, TheKernelsCheckAndTheWalkServeTheSameNames) {
    for (const auto check :
         {platform::KitFileNames::Check::KernelWhereAvailable, platform::KitFileNames::Check::WalkOnly}) {
        for (const FolderCase& c : folderCases()) {
            fs::remove_all(folder());
            fs::create_directories(folder());
            for (const std::string& entry : c.entries)
                make(entry);
            // Stays empty unless the service hands over an opened file, which tells "nothing was
            // handed over" from "handed over without a file behind it".
            std::optional<std::string> openedFor;
            bool openedAFile = false;
            const Resolver service = [&](const std::string& folderName, const std::string& relativeName) {
                // A new service for each question, so no answer can come from an earlier case,
                // although the round number is 1 throughout.
                platform::KitFileNames names(
                    folderName, [] { return uint64_t(1); }, {},
                    [&](const std::string& fullName, platform::OpenedFile file) {
                        // Runs inside fullName(), before the service returns, so both variables
                        // are set by the time served() gives its answer.
                        openedFor = fullName;
                        // What was opened is the file the served name leads to, or nothing.
                        const auto opened = platform::identityOfOpen(file.descriptor());
                        const auto named = platform::identityOf(fullName);
                        openedAFile = opened.has_value();
                        EXPECT_EQ(opened.has_value(), named.has_value()) << c.what;
                        if (opened && named) {
                            EXPECT_EQ(*opened, *named) << c.what;
                        }
                    },
                    check);
                return names.fullName(relativeName);
            };
            const bool kernel = check == platform::KitFileNames::Check::KernelWhereAvailable;
            EXPECT_EQ(served(c.name, service), c.served) << c.what << (kernel ? ", kernel" : ", walk");
            if (!kernel) {
                EXPECT_FALSE(openedFor) << c.what << ": the walk opens nothing";
            }
            if (kernel && c.served) {
                // The opened file goes under the served name, free of links, and not under the
                // name asked: with "Standard -> Bilder" it is the folder followed by
                // /Bilder/OstrelHeader/a.gif.
                EXPECT_EQ(openedFor, folder().string() + "/" + *c.served) << c.what;
                // For the link loop the plain overload would throw; with an error code it answers
                // false, which matches a look that opened no file.
                std::error_code loop;
                EXPECT_EQ(openedAFile, fs::is_regular_file(folder() / *c.served, loop)) << c.what;
            }
        }
    }
}

// The file put in the checked name's place between the check and the load.
TEST_F(PictureFolderTest, TheLoaderReadsTheFileTheKernelChecked) {
    // Asks for a name that does not exist yet; the kind of the answer is all that matters here, as
    // it tells whether the kernel can check at all.
    if (platform::KitFileNamesBeneath(folder().string()).open("a.gif").kind ==
        platform::BeneathLook::Unavailable)
        GTEST_SKIP() << "this kernel has no openat2: names are walked, and the loader opens them itself";
    // Replaces the bare signature with a blue picture that can be decoded. If the loader followed
    // the link, it would return a blue pixel, which neither the red one expected in the first case
    // nor the failure in the second would match.
    writeBytes(fs::path(m_top) / "outside" / "secret.gif", onePixelGif(0, 0, 0xFF));
    const std::string outside = (m_top / "outside" / "secret.gif").string();
    struct {
        const char* what;
        bool fileAtCheck;
        std::optional<uint32_t> loaded; // the pixel; none: failure 53
    } cases[] = {
        {"file replaced by a link out of the folder", true, 0xFFFF0000},
        {"missing file put in as a link out of the folder", false, std::nullopt},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        fs::create_directories(folder());
        if (c.fileAtCheck) writeBytes(folder() / "a.gif", onePixelGif(0xFF, 0, 0));
        platform::CachedPictureLoader loader;
        const std::string folderName = folder().string();
        platform::KitFileNames names(
            folderName, [&] { return loader.round(); }, {},
            [&](const std::string& fullName, platform::OpenedFile file) {
                // Passes ownership of the opened file to the loader, which can then read it even
                // after the name leads elsewhere.
                loader.offer(fullName, std::move(file));
            });
        // The round is opened before the name is asked, so the file offered and the load that uses
        // it fall into the same round.
        loader.beginRound();
        const std::string full = names.fullName("a.gif");
        // In the second case there is nothing to remove, which is no error: remove() just returns
        // false.
        fs::remove(folder() / "a.gif");
        fs::create_symlink(outside, folder() / "a.gif");
        std::optional<uint32_t> loaded;
        // The load throws before the assignment when it fails, so the pixel stays empty and the
        // failure number says why.
        const int32_t failure = failureOf([&] { loaded = loader.load(full)->pixels().at(0); });
        loader.endRound();
        EXPECT_EQ(loaded, c.loaded) << c.what;
        // In the second case the link leads to a readable picture by now, yet the load must report
        // the file as not found, as it was at the check.
        EXPECT_EQ(failure, c.loaded ? 0 : 53) << c.what;
    }
}

TEST_F(PictureFolderTest, ALinkPutInAfterAGoodAnswerIsRefusedInTheNextRound) {
    // Rounds of picture loads: the first answer in round `first`, the link put in, then asked in `then`.
    using Check = platform::KitFileNames::Check;
    struct {
        const char* what;
        uint64_t first;
        uint64_t then;
        Check check;
    } cases[] = {
        {"the next round", 1, 2, Check::KernelWhereAvailable},
        {"outside rounds", 0, 0, Check::KernelWhereAvailable},
        {"the next round, walked", 1, 2, Check::WalkOnly},
        {"outside rounds, walked", 0, 0, Check::WalkOnly},
    };
    for (const auto& c : cases) {
        fs::remove_all(folder());
        make("Standard/OstrelHeader/a.gif");
        // The service reads this variable through its callback, so the assignment further down
        // moves it to another round without making a new service.
        uint64_t round = c.first;
        const std::string folderName = folder().string();
        platform::KitFileNames service(
            folderName, [&] { return round; }, {}, {}, c.check);
        // The good answer has to come first: it is what the service could wrongly repeat once the
        // link is in place.
        EXPECT_EQ(service.fullName("Standard\\OstrelHeader\\a.gif"),
                  folderName + "/Standard/OstrelHeader/a.gif");

        fs::remove_all(folder() / "Standard");
        make("Standard -> ../outside");
        // With 0 before and after, the number does not change; the second question must still be
        // checked afresh, so 0 cannot be treated as a round whose answers hold.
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
