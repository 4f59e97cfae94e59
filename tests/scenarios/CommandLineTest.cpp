// The command line: what is there, what is not there yet, and what a person is told.

#include "ostrel-check/CommandLine.h"
#include "ostrel-check/ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome run(std::vector<std::string> arguments) {
    std::ostringstream out;
    std::ostringstream err;
    int status = player::runCommandLine(arguments, out, err);
    return {status, out.str(), err.str()};
}

const std::string kExample = std::string(OSTREL_EXAMPLES_DIR) + "/stop-1280.scenario";

TEST(CommandLine, HelpExplainsEveryCommand) {
    for (const char* asked : {"--help", "help"}) {
        Outcome help = run({asked});
        EXPECT_EQ(help.status, 0);
        for (const char* command : {"play", "snapshot", "demo", "--backend"})
            EXPECT_NE(help.out.find(command), std::string::npos) << command;
    }
}

TEST(CommandLine, PlayPrintsOneLinePerState) {
    Outcome played = run({"play", kExample});
    EXPECT_EQ(played.status, player::kPlayed) << played.err;
    EXPECT_NE(played.out.find("{\"form\":"), std::string::npos);
}

TEST(CommandLine, WhatThePlayerCannotDoIsStatusOneWithTheReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    for (const Case& c : {Case{{"play", "--backend", "vga", kExample}, "unknown backend 'vga'"},
                          Case{{"play", "/nonexistent/stop.scenario"}, "cannot read the scenario"},
                          Case{{"play", "/dev/zero"}, "/dev/zero is not a file but a device"}}) {
        Outcome failed = run(c.arguments);
        EXPECT_EQ(failed.status, player::kPlayerFailed) << c.arguments[0];
        EXPECT_NE(failed.err.find(c.reason), std::string::npos) << failed.err;
        EXPECT_EQ(failed.out, "");
    }
}

// A scenario may come through a named pipe, written while it is played.
TEST(CommandLine, PlayReadsAScenarioFromANamedPipe) {
    std::filesystem::path pipe =
        std::filesystem::temp_directory_path() / ("ostrel-check-pipe-" + std::to_string(::getpid()));
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(pipe) << std::ifstream(kExample).rdbuf(); });
    Outcome played = run({"play", pipe.string()});
    writer.join();
    std::filesystem::remove(pipe);
    EXPECT_EQ(played.status, player::kPlayed) << played.err;
    EXPECT_NE(played.out.find("{\"form\":"), std::string::npos);
}

// The PNG signature: the file is a picture, whatever its pixels (those are the backend tests' matter).
bool isPng(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    return in && std::string(signature, 8) == "\x89PNG\r\n\x1a\n";
}

TEST(CommandLine, SnapshotAndDemoWritePictures) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "ostrel-check-command-line";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    Outcome snapshot =
        run({"snapshot", "--lang", "ar", "--aktuell", "5", "--out", (folder / "window.png").string()});
    EXPECT_EQ(snapshot.status, 0) << snapshot.err;
    EXPECT_TRUE(isPng(folder / "window.png"));

    Outcome demo = run({"demo", "--headless", "--seconds", "1", "--resolution", "800", "--out",
                        (folder / "frames").string()});
    EXPECT_EQ(demo.status, 0) << demo.err;
    EXPECT_NE(demo.out.find("2 frames written to"), std::string::npos) << demo.out;
    EXPECT_TRUE(isPng(folder / "frames" / "frame-0001.png"));
    std::filesystem::remove_all(folder);
}

TEST(CommandLine, SnapshotAndDemoOptionsAreChecked) {
    for (const auto& arguments :
         {std::vector<std::string>{"snapshot"},
          std::vector<std::string>{"snapshot", "--resolution", "1152", "--out", "x.png"},
          std::vector<std::string>{"demo", "--lang", "fr"},
          std::vector<std::string>{"demo", "--seconds", "soon"}}) {
        Outcome wrong = run(arguments);
        EXPECT_EQ(wrong.status, 2) << arguments.back();
        EXPECT_NE(wrong.err.find("--"), std::string::npos) << wrong.err;
    }
}

TEST(CommandLine, AMistypedCommandLineSaysWhereToLook) {
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"plya"}, std::vector<std::string>{"play"},
          std::vector<std::string>{"play", "--fast", kExample}}) {
        Outcome failed = run(arguments);
        EXPECT_EQ(failed.status, 2);
        EXPECT_NE(failed.err.find("--help"), std::string::npos) << failed.err;
    }
}

} // namespace
