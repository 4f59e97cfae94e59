// A malformed line stops the run with status 2, names its line, and nothing after it runs.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

namespace {

struct Malformed {
    const char* line;
    const char* reason; // part of the message
};

class MalformedLine : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedLine, StopsTheRunAtItsLine) {
    // Line 4: the comment and the blank line count as lines.
    std::string scenario =
        "# a rehearsal\n{\"op\":\"state\"}\n\n" + std::string(GetParam().line) +
        "\n{\"op\":\"call\",\"method\":\"ShowMe\",\"args\":[0,0,0,0,\"2\"]}\n{\"op\":\"state\"}\n";
    PlayedScenario played = play(scenario);

    EXPECT_EQ(played.status, player::kMalformed);
    EXPECT_EQ(played.errors.rfind("test.scenario:4: ", 0), 0u) << played.errors;
    EXPECT_NE(played.errors.find(GetParam().reason), std::string::npos) << played.errors;
    EXPECT_EQ(played.states.size(), 1u) << "lines after the malformed one ran";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedLine,
    testing::Values(
        Malformed{R"({"op":"state")", "not valid JSON"}, Malformed{R"([{"op":"state"}])", "one JSON object"},
        Malformed{R"({"var":"x"})", "no field 'op'"}, Malformed{R"({"op":"dance"})", "unknown op 'dance'"},
        Malformed{R"({"op":"state","verbose":true})", "unknown field 'verbose'"},
        Malformed{R"({"op":"set","value":1})", "needs the field 'var'"},
        Malformed{R"({"op":"advance","ms":"10"})", "field 'ms' of op 'advance' must be"},
        Malformed{R"({"op":"advance","ms":-1})", "field 'ms' of op 'advance' must be"},
        Malformed{R"({"op":"set","var":"x","value":[1]})", "must be a number, a string"},
        Malformed{R"({"op":"set","var":"x","value":{"empty":false}})", "must be a number, a string"},
        Malformed{R"({"op":"call","method":"ShowMe","object":"other"})", "no object named 'other'"},
        Malformed{R"({"op":"call","method":"Hide"})", "unknown method 'Hide'"},
        Malformed{R"({"op":"new","object":"main"})", "exists already"},
        Malformed{R"({"op":"fail","target":"disk"})", "unknown fault target 'disk'"},
        Malformed{R"({"op":"set","var":"x","value":2e380})", "not valid JSON"},
        Malformed{R"j({"op":"mouse","control":"Aktuell(8)","event":"down","button":1,"x":0,"y":0})j",
                  "does not exist"},
        Malformed{R"({"op":"mouse","control":"PicBox","event":"up","button":1,"x":0,"y":0})",
                  "\"down\" or \"move\""}));

} // namespace
