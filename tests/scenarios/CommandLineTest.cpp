// The command line: what each command takes, what it refuses, and what a person is told.

#include "ostrel-check/CommandLine.h"
#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/PanelOptions.h"
#include "ostrel-check/ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The backends this player is built with, as its usage error lists them.
#ifdef OSTREL_HAVE_WAYLAND
constexpr const char* kKnownBackends = "foo not in {headless,linux,wayland}";
#else
// The whole list is compared as text, so adding a backend or changing the order in which they are
// listed means changing both variants here.
constexpr const char* kKnownBackends = "foo not in {headless,linux}";
#endif

namespace fs = std::filesystem;

// What one command line left behind: its exit status and everything it wrote to the two streams.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

const std::string kExample = std::string(OSTREL_EXAMPLES_DIR) + "/stop-1280.scenario";
// parent_path drops the last part of the examples path, so the assets folder is its sibling. That
// needs the macro to have no trailing slash, for then parent_path would only drop the slash.
const std::string kAssets = fs::path(OSTREL_EXAMPLES_DIR).parent_path() / "assets";

// Calls the command line in this process with string streams in place of the terminal, so output
// and errors can be checked apart. The arguments start after the program's name.
Outcome runAsGiven(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    int status = player::runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The test program is not ostrel-check and has no assets beside it.
Outcome run(std::vector<std::string> arguments) {
    // The option goes in front of the command, so an empty list becomes "--assets DIR" with no
    // command, which is the "subcommand is required" case below.
    arguments.insert(arguments.begin(), {"--assets", kAssets});
    return runAsGiven(arguments);
}

// A fresh folder under the temporary folder, removed with the fixture.
struct Scratch {
    // The process id keeps test programs running side by side apart. Within one process the path
    // is the same each time, so only one Scratch may live at once: a second would empty the first
    // one's folder.
    fs::path folder = fs::temp_directory_path() / ("ostrel-check-test-" + std::to_string(::getpid()));
    Scratch() {
        // Clears what an earlier process with the same id may have left when it ended without
        // running the destructor.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~Scratch() { fs::remove_all(folder); }
};

TEST(CommandLine, EachHelpSaysWhatItsCommandTakes) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> mentions;
    };
    for (const Case& c : {
             Case{{"--help"},
                  {"play", "snapshot", "demo", "--assets", "--version", "OSTREL_ASSETS",
                   "/usr/share/doc/ostrel-header-check-doc/scenario-format.md"}},
             Case{{"help"}, {"play", "snapshot", "demo"}},
             Case{{"help", "play"}, {"ostrel-check play", "--backend", "FILE"}},
             Case{{"play", "--help"},
                  {"--backend", "headless", "linux", "FILE",
                   "/usr/share/doc/ostrel-header-check-doc/scenario-format.md"}},
             Case{{"snapshot", "-h"},
                  {"--resolution", "--lang", "--aktuell", "--ausloeser", "&H0C", "--out",
                   "bit 0  Stop bei Einrichten", "bit 3  Schnellhalt", "bit 7  IO-Fehler"}},
             Case{{"demo", "--help"}, {"--resolution", "--lang", "--seconds", "--headless", "--out"}},
         }) {
        Outcome help = run(c.arguments);
        EXPECT_EQ(help.status, 0) << c.arguments[0];
        EXPECT_EQ(help.err, "");
        // Only the listed words are looked for, so the help's wording and layout may change freely
        // as long as these stay in it.
        for (const std::string& mention : c.mentions)
            EXPECT_NE(help.out.find(mention), std::string::npos) << c.arguments[0] << ": " << mention;
    }
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    // Run without --assets on purpose: asking for the version must work where no assets can be
    // found.
    Outcome version = runAsGiven({"--version"});
    EXPECT_EQ(version.status, 0);
    // regex_match must cover the whole output, so the version is one line with nothing before or
    // after it. At least two numbers are needed: "1.2" and "1.2.3" match, "1" does not.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("ostrel-check [0-9]+\\.[0-9]+(\\.[0-9]+)*\n")))
        << version.out;
}

// Each usage error: status 2, what is wrong, and which help to read.
TEST(CommandLine, UsageErrorsAreStatusTwoWithTheReasonAndTheHelpToRead) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
        const char* help;
    };
    for (const Case& c : {
             Case{{}, "subcommand is required", "ostrel-check --help"},
             Case{{"plya"}, "'plya' is not a command", "ostrel-check --help"},
             Case{{"help", "plya"}, "'plya' is not a command", "ostrel-check --help"},
             Case{{"play"}, "FILE is required", "ostrel-check play --help"},
             Case{{"play", "--fast", kExample}, "--fast", "ostrel-check play --help"},
             Case{{"play", kExample, kExample}, "not expected", "ostrel-check play --help"},
             Case{{"play", "--backend", "foo", kExample}, kKnownBackends, "ostrel-check play --help"},
             Case{{"snapshot"}, "--out is required", "ostrel-check snapshot --help"},
             Case{{"snapshot", "--resolution", "1152", "--out", "x.png"},
                  "1152 not in {800,1024,1280}",
                  "ostrel-check snapshot --help"},
             Case{{"snapshot", "--out", "x.jpg"},
                  "written as PNG; give a file name ending in .png, not 'x.jpg'",
                  "ostrel-check snapshot --help"},
             Case{{"snapshot", "--aktuell", "0x10000", "--out", "x.png"},
                  "'0x10000' is not a 16-bit status word",
                  "ostrel-check snapshot --help"},
             Case{{"demo", "--lang", "fr"}, "fr not in {de,en,ar}", "ostrel-check demo --help"},
             Case{{"demo", "--seconds", "soon"}, "soon", "ostrel-check demo --help"},
             Case{{"demo", "--seconds", "0"}, "not in range", "ostrel-check demo --help"},
             Case{{"plc-check", "--plc", "nohost"},
                  "give the controller as HOST:PORT",
                  "ostrel-check plc-check --help"},
             Case{{"plc-sim", "--port", "99999"},
                  "99999 not in range 0 to 65535",
                  "ostrel-check plc-sim --help"},
         }) {
        // An empty argument list has no first or last element to name, so it gets a label of its
        // own.
        std::string line = c.arguments.empty() ? "(nothing)" : c.arguments[0] + " ... " + c.arguments.back();
        Outcome wrong = run(c.arguments);
        EXPECT_EQ(wrong.status, 2) << line;
        EXPECT_NE(wrong.err.find(c.reason), std::string::npos) << line << ": " << wrong.err;
        // The help named is that of the command at fault, or the general one when no command was
        // recognised, as for "plya".
        EXPECT_NE(wrong.err.find(std::string("Run '") + c.help + "'"), std::string::npos)
            << line << ": " << wrong.err;
        // Errors go to the error stream alone, so a caller that reads the output never takes a
        // complaint for a result.
        EXPECT_EQ(wrong.out, "");
    }
}

TEST(CommandLine, StatusWordsAreDecimalOrTheirBitPatternInHex) {
    struct Case {
        const char* text;
        std::optional<int16_t> word;
    };
    // Hex gives the bits and decimal the value: 0x8000 is the word with only the top bit set,
    // -32768 as an int16_t, while decimal 32768 is beyond the signed range and refused. A sign
    // after the prefix, a second prefix or trailing letters are refused too.
    for (const Case& c :
         {Case{"12", 12}, Case{"-32768", -32768}, Case{"0x0C", 12}, Case{"0X0c", 12}, Case{"&H0C", 12},
          Case{"&h8000", -32768}, Case{"0xFFFF", -1}, Case{"32768", std::nullopt},
          Case{"0x10000", std::nullopt}, Case{"0x", std::nullopt}, Case{"&H-1", std::nullopt},
          Case{"12a", std::nullopt}, Case{"", std::nullopt}, Case{"0x0x1", std::nullopt}})
        EXPECT_EQ(player::statusWordFrom(c.text), c.word) << c.text;
}

TEST(CommandLine, PlayPrintsOneLinePerState) {
    // --assets may also follow the command.
    for (const auto& arguments : {std::vector<std::string>{"--assets", kAssets, "play", kExample},
                                  std::vector<std::string>{"play", "--assets", kAssets, kExample}}) {
        // runAsGiven and not run, which would put a second --assets in front and hide whether the
        // one after the command is heeded.
        Outcome played = runAsGiven(arguments);
        EXPECT_EQ(played.status, player::kPlayed) << played.err;
        EXPECT_NE(played.out.find("{\"form\":"), std::string::npos);
    }
}

TEST(CommandLine, WhatTheProgramCannotDoIsStatusOneWithTheReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    for (const Case& c : {Case{{"play", "/nonexistent/stop.scenario"}, "cannot read the scenario"},
                          Case{{"play", "/dev/zero"}, "/dev/zero is not a file but a device"},
                          Case{{"play", "--assets", "/nonexistent", kExample},
                               "the assets folder /nonexistent (from --assets) does not exist"}}) {
        // The row that brings its own assets folder must be run as it stands. The others get the
        // good folder, so that the scenario is the only thing left to fail. Each row has at least
        // two arguments, which the index needs.
        Outcome failed = c.arguments[1] == "--assets" ? runAsGiven(c.arguments) : run(c.arguments);
        EXPECT_EQ(failed.status, player::kPlayerFailed) << c.arguments.back();
        EXPECT_NE(failed.err.find(c.reason), std::string::npos) << failed.err;
        EXPECT_EQ(failed.out, "");
    }
}

// A scenario may come through a named pipe, written while it is played.
TEST(CommandLine, PlayReadsAScenarioFromANamedPipe) {
    Scratch scratch;
    fs::path pipe = scratch.folder / "pipe";
    // A fatal check, made before the thread starts: without the pipe the writer would create an
    // ordinary file, and returning with a running std::thread would end the program.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs a
    // thread of its own while the player reads on this one. The temporary stream closes at the end
    // of the statement, which gives the reader its end of file.
    std::thread writer([&] { std::ofstream(pipe) << std::ifstream(kExample).rdbuf(); });
    Outcome played = run({"play", pipe.string()});
    // Joined before the checks and before scratch goes, since the writer uses the pipe's path by
    // reference.
    writer.join();
    EXPECT_EQ(played.status, player::kPlayed) << played.err;
    EXPECT_NE(played.out.find("{\"form\":"), std::string::npos);
}

// The PNG signature: the file is a picture, whatever its pixels (those are the backend tests' matter).
bool isPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A file shorter than eight bytes leaves the stream failed and is no PNG. The signature has no
    // zero byte, so comparing with a C string covers all of it.
    return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

TEST(CommandLine, SnapshotAndDemoWritePictures) {
    Scratch scratch;
    // The two status words use both hex spellings, and the ending .PNG in capitals is accepted
    // like .png.
    Outcome snapshot = run({"snapshot", "--lang", "ar", "--aktuell", "&H05", "--ausloeser", "0x8000", "--out",
                            (scratch.folder / "window.PNG").string()});
    EXPECT_EQ(snapshot.status, 0) << snapshot.err;
    EXPECT_TRUE(isPng(scratch.folder / "window.PNG"));

    // The frames folder does not exist yet, so the demo has to make it. One second gives two
    // frames.
    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--resolution", "800", "--out",
                        (scratch.folder / "frames").string()});
    EXPECT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("2 frames written to"), std::string::npos) << demo.out;
    EXPECT_TRUE(isPng(scratch.folder / "frames" / "frame-0001.png"));
}

TEST(CommandLine, ADemoFolderThatCannotBeMadeIsNamedWithTheReason) {
    Scratch scratch;
    // The temporary stream closes at once and leaves an ordinary file, beneath which no folder can
    // be made. The message must name that file as well as the folder asked for.
    std::ofstream(scratch.folder / "taken") << "a file";
    std::string frames = (scratch.folder / "taken" / "frames").string();
    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--out", frames});
    EXPECT_EQ(demo.status, 1);
    EXPECT_NE(demo.err.find("cannot make the folder " + frames + " for the frames: " +
                            (scratch.folder / "taken").string() + " is a file, not a folder"),
              std::string::npos)
        << demo.err;
}

// Where the assets are looked for: the folder given or set is taken or refused, else the marker a
// build writes beside the program, else the installed layout.
TEST(CommandLine, AssetsAreFoundBesideTheProgramUnlessGiven) {
    Scratch scratch;
    // Makes the least that passes for an assets folder, the header's picture folder and the
    // language folder, both empty. The search therefore goes by the folders and not by the files
    // in them.
    auto assets = [&](const fs::path& folder) {
        fs::create_directories(scratch.folder / folder / "Standard" / "OstrelHeader");
        fs::create_directories(scratch.folder / folder / "lang");
        return (scratch.folder / folder).string();
    };
    std::string given = assets("given");
    std::string set = assets("set");
    std::string built = assets("source/assets");
    fs::create_directories(scratch.folder / "build");
    // The marker holds the path of the assets as a line of text, so the search must drop the line
    // end before using it.
    std::ofstream(scratch.folder / "build" / player::kAssetMarker) << built << "\n";
    std::string installed = assets(fs::path("prefix") / player::kInstalledAssets);
    fs::create_directories(scratch.folder / "prefix" / "bin");
    fs::create_directories(scratch.folder / "nothing" / "bin");
    // Pictures but no language folder: a folder that exists and still has to be refused.
    fs::create_directories(scratch.folder / "nolang" / "Standard" / "OstrelHeader");

    // None of these programs is created. The search works from the path alone, looking for the
    // marker in the program's own folder and for the installed layout from the folder above bin.
    fs::path inBuild = scratch.folder / "build" / "ostrel-check";
    fs::path inPrefix = scratch.folder / "prefix" / "bin" / "ostrel-check";
    fs::path alone = scratch.folder / "nothing" / "bin" / "ostrel-check";
    struct Case {
        player::AssetSearch search;
        std::string found;
    };
    // Each row takes away the source that won the row before: the given folder beats the one set,
    // which beats the marker, and the installed layout comes last.
    for (const Case& c : {Case{{given, set, inBuild}, given}, Case{{"", set, inBuild}, set},
                          Case{{"", "", inBuild}, built}, Case{{"", "", inPrefix}, installed}})
        EXPECT_EQ(player::findAssetFolder(c.search), c.found) << c.found;

    struct Refusal {
        player::AssetSearch search;
        std::vector<std::string> said;
    };
    std::string nolang = (scratch.folder / "nolang").string();
    // In the first two rows the marker beside inBuild would lead to good assets, yet the search
    // must not fall back on it: a folder someone named is used or refused, with its origin in the
    // message. With none named, the message lists each place tried and both ways to name one.
    for (const Refusal& r : {
             Refusal{{nolang, set, inBuild}, {nolang + " (from --assets) holds no language files (lang)"}},
             Refusal{{"", nolang, inBuild}, {nolang + " (from OSTREL_ASSETS) holds no language files"}},
             Refusal{{"", "", alone},
                     {(alone.parent_path() / player::kAssetMarker).string() + ": no such file",
                      (scratch.folder / "nothing" / player::kInstalledAssets).string() + " does not exist",
                      "--assets DIR", "OSTREL_ASSETS=DIR"}},
             Refusal{{"", "", fs::path()}, {"cannot be told", "--assets DIR"}},
         }) {
        try {
            player::findAssetFolder(r.search);
            // ADD_FAILURE does not leave the test, so the remaining refusals are still checked.
            ADD_FAILURE() << "found assets for " << r.said.front();
        } catch (const player::AssetsMissing& missing) {
            for (const std::string& part : r.said)
                EXPECT_NE(std::string(missing.what()).find(part), std::string::npos) << missing.what();
        }
    }
}

} // namespace
