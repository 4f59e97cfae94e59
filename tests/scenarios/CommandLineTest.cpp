// The command line: what is there, what is not there yet, and what a person is told.

#include "ostrel-check/CommandLine.h"
#include "ostrel-check/ScenarioPlayer.h"

#include <gtest/gtest.h>

#include <sstream>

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
    for (const Case& c : {Case{{"play", "--backend", "linux", kExample}, "the linux backend is not built"},
                          Case{{"play", "/nonexistent/stop.scenario"}, "cannot read the scenario"},
                          Case{{"snapshot"}, "not available yet"}, Case{{"demo"}, "not available yet"}}) {
        Outcome failed = run(c.arguments);
        EXPECT_EQ(failed.status, player::kPlayerFailed) << c.arguments[0];
        EXPECT_NE(failed.err.find(c.reason), std::string::npos) << failed.err;
        EXPECT_EQ(failed.out, "");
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
