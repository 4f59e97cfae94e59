// The demo and play commands as a person meets them: what the frames folder holds after a run, the
// recording, the question before a run that fills the disk, the progress line, the language switch
// and its cycle, and the kit's reports on standard error.

#include "ostrel-check/CommandLine.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/DemoFrameFolder.h"
#include "ostrel-check/DemoHost.h"
#include "ostrel-check/DemoLine.h"
#include "ostrel-check/DemoProgressLine.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/PanelSetup.h"
#include "platform/controls/KitLabel.h"
#include "window/CheckFormControls.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include <cstdlib>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Plays the command line in-process through run() and judges it by exit status, by the text of
// both streams and by the files left in a scratch folder. The language tests go below the command
// line: a fixture links a controller, hands it to a demo host and moves that host forward in
// virtual time, reading window and screen between steps. The progress line is driven directly on a
// string stream. Folders and environment variables belong to objects that put things back when a
// test ends, even after a failed ASSERT.
const std::string kAssets = fs::path(OSTREL_EXAMPLES_DIR).parent_path() / "assets";

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Takes the arguments by value, since it puts --assets and the folder in front of them; callers
// begin with the command name, such as "demo".
Outcome run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--assets", kAssets});
    std::ostringstream out, err;
    int status = player::runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

struct Scratch {
    // The process id keeps test processes running side by side apart. Within one process the name
    // is the same each time, so two Scratch objects must not be alive together: each would delete
    // the other's files.
    fs::path folder = fs::temp_directory_path() / ("ostrel-demo-test-" + std::to_string(::getpid()));
    Scratch() {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~Scratch() { fs::remove_all(folder); }
};

// The temporary stream closes at the end of the statement, so the file is complete on return.
void touch(const fs::path& file) {
    std::ofstream(file) << "x";
}

TEST(DemoFrames, AnEarlierRunsFramesGoAndNothingElse) {
    Scratch scratch;
    const fs::path out = scratch.folder / "frames";
    fs::create_directories(out / "frame-0007.png"); // a folder, not a frame
    // This run writes only frames 0 and 1, so these two can vanish only by being removed, not by
    // being overwritten. The second has five digits: longer numbers count as frames too.
    for (const char* earlier : {"frame-0099.png", "frame-12345.png"})
        touch(out / earlier);
    // Near misses of the frame name: too few digits, something after .png, a capital letter, a
    // letter among the digits.
    const std::vector<std::string> kept{"notes.txt", "frame-1.png", "frame-0001.png.bak", "Frame-0002.png",
                                        "frame-00x1.png"};
    for (const std::string& name : kept)
        touch(out / name);

    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--out", out.string()});
    ASSERT_EQ(demo.status, 0) << demo.err;

    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.insert(entry.path().filename().string());
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"frame-0007.png", "frame-0000.png", "frame-0001.png"});
    EXPECT_EQ(names, expected);
    // Two, for the two touched files; the folder named like a frame is not counted.
    EXPECT_NE(demo.out.find("removed 2 frames"), std::string::npos) << demo.out;
}

TEST(DemoFrames, ARecordingIsOneAnimatedGifInsteadOfTheFrames) {
    Scratch scratch;
    const fs::path gif = scratch.folder / "run.gif";
    // --out is given as well, so that the missing frames folder below shows that --record takes
    // its place.
    Outcome demo = run({"demo", "--headless", "--seconds", "2", "--resolution", "800", "--record",
                        gif.string(), "--out", (scratch.folder / "frames").string()});
    ASSERT_EQ(demo.status, 0) << demo.err;
    EXPECT_FALSE(fs::exists(scratch.folder / "frames"));

    int error = 0;
    GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
    ASSERT_NE(file, nullptr) << GifErrorString(error);
    // The image count and the delays read below are filled in only once the whole file has been
    // slurped.
    ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
    EXPECT_EQ(file->SWidth, 800);
    EXPECT_EQ(file->SHeight, 600);
    // Four frames drawn half a second apart; a frame that changed nothing lengthens the one before.
    int hundredths = 0;
    for (int i = 0; i < file->ImageCount; ++i) {
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(file, i, &control);
        hundredths += control.DelayTime;
    }
    // Unchanged frames merge, so the number of images may fall below four while the time stays:
    // four times 50 hundredths is 200, and so is 100 + 50 + 50 if one frame changed nothing.
    EXPECT_GE(file->ImageCount, 2);
    EXPECT_EQ(hundredths, 200);
    DGifCloseFile(file, &error);

    // A recording whose name ends in .png is refused with status 2.
    EXPECT_EQ(run({"demo", "--headless", "--record", (scratch.folder / "run.png").string()}).status, 2);
}

// Sets an environment variable for one test (unset with nullptr), and puts it back after.
class EnvironmentSetting {
  public:
    EnvironmentSetting(const char* name, const char* value) : m_name(name) {
        // Copied before the variable changes, because the pointer from getenv may not survive
        // setenv or unsetenv.
        if (const char* was = std::getenv(name)) m_was = was;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentSetting() {
        if (m_was)
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

  private:
    // Only the pointer is kept, so the name must outlive this object; a string literal does.
    const char* m_name;
    // Empty means the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> m_was;
};

TEST(DemoBackend, ANamedBackendThatCannotStartEndsWithStatus1AndPlaysNothingElse) {
    Scratch scratch;
    EnvironmentSetting noX("DISPLAY", nullptr);
    EnvironmentSetting noCompositor("WAYLAND_DISPLAY", nullptr);
    // Without WAYLAND_DISPLAY a Wayland client still tries the default socket in this folder, so
    // it points to an empty one. Declared after scratch, the setting is undone before the folder
    // goes.
    EnvironmentSetting socketFolder("XDG_RUNTIME_DIR", scratch.folder.c_str());
    for (const char* backend : {"linux", "wayland"}) {
        const fs::path out = scratch.folder / backend;
        Outcome demo = run({"demo", "--backend", backend, "--seconds", "1", "--out", out.string()});
        EXPECT_EQ(demo.status, 1) << backend;
        EXPECT_NE(demo.err.find(std::string("the ") + backend + " backend cannot start"), std::string::npos)
            << demo.err;
        EXPECT_NE(demo.err.find("--headless"), std::string::npos) << demo.err;
        EXPECT_FALSE(fs::exists(out)) << backend << ": played headless instead";
    }
}

TEST(DemoFrames, MoreThanAGigabyteOfFramesWaitsForYes) {
    Scratch scratch;
    const fs::path out = scratch.folder / "frames";
    // At two frames a second a day makes 172,800 frames, so about 6 kB a frame already passes 1
    // GB.
    Outcome demo = run({"demo", "--headless", "--seconds", "86400", "--out", out.string()});
    EXPECT_EQ(demo.status, 2);
    EXPECT_NE(demo.err.find("more than 1 GB"), std::string::npos) << demo.err;
    EXPECT_NE(demo.err.find("--yes"), std::string::npos) << demo.err;
    EXPECT_FALSE(fs::exists(out)) << "a refused run leaves the disk as it was";
}

// The demo host on virtual time with the simulated controller.
class DemoLanguage : public ::testing::Test {
  protected:
    DemoLanguage()
        : link(player::linkToController("", "", kAssets, player::ServedPanel{1280, false})),
          demo(
              [](const player::FaultSwitches& faults) {
                  return std::make_unique<player::HeadlessScenarioBackend>(faults);
              },
              player::PanelOptions{1280, "de", kAssets}, *link) {}

    // Reads the caption from the open window's control, so it shows what a switch really changed
    // there.
    std::string heading() {
        return demo.window()->controlAs<platform::KitLabel>(ostrel::kUeberschrift.Name).caption();
    }

    // Must stay declared before demo, which is built from *link and has to be destroyed first.
    std::unique_ptr<player::ControllerLink> link;
    player::DemoHost demo;
};

TEST_F(DemoLanguage, TheSwitchGoesRoundAndTheWindowAndTheScreenFollow) {
    demo.runUntil(400); // the first stop is shown and placed
    const std::string german = heading();
    const int arrowLeftToRight = demo.screen().arrowX;

    demo.switchLanguage();
    EXPECT_EQ(demo.screen().language, "en");
    EXPECT_NE(heading(), german);
    // English runs left to right like German, so the arrow stays put.
    EXPECT_EQ(demo.screen().arrowX, arrowLeftToRight);

    demo.switchLanguage();
    EXPECT_EQ(demo.screen().language, "ar");
    // Mirroring counts from the other edge of the 1280 wide panel: an arrow at 300 would move to
    // 980.
    EXPECT_EQ(demo.screen().arrowX, 1280 - arrowLeftToRight) << "the mirrored screen points at its station";

    demo.switchLanguage();
    EXPECT_EQ(demo.screen().language, "de");
    EXPECT_EQ(heading(), german);
}

TEST_F(DemoLanguage, WithTheCycleEachStopAfterTheFirstShowsInTheNextLanguage) {
    demo.cycleLanguageAtEachStop();
    demo.runUntil(400);
    EXPECT_EQ(demo.screen().language, "de") << "the first stop keeps the panel's language";
    const std::string german = heading();

    // The same 400 into the second stop as into the first, so that this stop too is shown and
    // placed before it is read.
    demo.runUntil(player::kStopCycle + 400);
    EXPECT_EQ(demo.screen().language, "en");
    EXPECT_NE(heading(), german);
}

// On a terminal the headless demo's progress is one line written over in place; a file or a pipe
// gets none of it.
TEST(DemoProgress, OneLineWrittenOverOnATerminalAndNothingElsewhere) {
    for (bool onTerminal : {true, false}) {
        std::ostringstream err;
        player::DemoProgressLine progress(err, onTerminal);
        progress.show(1, 0, 2);
        // 1500 ms must read as 1 s: seconds are cut off, not rounded.
        progress.show(4, 1500, 2);
        // Taken before finish(), which adds the line break that must not appear while the demo
        // runs.
        const std::string whileRunning = err.str();
        progress.finish();
        if (!onTerminal) {
            EXPECT_EQ(err.str(), "");
            continue;
        }
        EXPECT_EQ(whileRunning.find('\n'), std::string::npos) << whileRunning;
        // From the last carriage return to the end, so anything left behind the newest text would
        // fail too.
        EXPECT_EQ(whileRunning.substr(whileRunning.rfind('\r')), "\rdemo: 4 frames, 1 of 2 s played");
        EXPECT_EQ(err.str(), whileRunning + "\n") << "what follows starts on a line of its own";
    }
}

TEST(PlayReports, TheKitsReportsGoToStandardErrorNeverAmongTheStateLines) {
    Scratch scratch;
    const fs::path scenario = scratch.folder / "report.scenario";
    // The resolution is a word where a number such as 1280 belongs, which makes the kit report an
    // error during ShowMe.
    std::ofstream(scenario) << R"({"op":"set","var":"parameter<.aufloesung>","value":"breit"})"
                            << "\n"
                            << R"({"op":"call","method":"ShowMe","args":[300,500,7,1,"2"]})"
                            << "\n"
                            << R"({"op":"state"})"
                            << "\n";
    // The reported error does not end the run: the status is still 0 and the state line still
    // follows.
    Outcome played = run({"play", scenario.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.err.find("HoleAufloesung: error 13: "), std::string::npos) << played.err;
    std::istringstream lines(played.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.front(), '{') << "not a state line: " << line;

    // With --syslog only the exit status is checked, not where the report goes.
    EXPECT_EQ(run({"play", "--syslog", scenario.string()}).status, 0);
}

} // namespace
