// A malformed line stops the run with status 2, names its line, and nothing after it runs.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

#include <istream>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

// The line owns its text because many cases are built at run time from long runs of one character.
// The reason can stay a plain pointer, since each case passes a string literal.
struct Malformed {
    std::string line;
    const char* reason; // part of the message
};

// Test names show the start of the line, not all of it.
void PrintTo(const Malformed& malformed, std::ostream* out) {
    *out << malformed.line.substr(0, 60);
}

// [[...]] nested `depth` deep.
std::string nested(int depth) {
    // For example, nested(2) gives "[[]]". The text is twice as long as the depth, which matters
    // for the cases that must stay under the line limit. The depth must not be negative, because
    // the cast would turn it into a huge length.
    return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

// The value is pasted in as raw JSON, so a caller who wants a string must supply the quotes. That
// also allows broken values: with an opening quote alone, the final brace becomes part of the
// unclosed string.
std::string setX(const std::string& value) {
    return R"({"op":"set","var":"x","value":)" + value + "}";
}

// A message quotes at most a short piece of what it refuses, however long the line.
constexpr size_t kLongestMessage = 400;

class MalformedLine : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedLine, StopsTheRunAtItsLine) {
    // Line 4: the comment and the blank line count as lines.
    std::string scenario =
        "# a rehearsal\n{\"op\":\"state\"}\n\n" + GetParam().line +
        "\n{\"op\":\"call\",\"method\":\"ShowMe\",\"args\":[0,0,0,0,\"2\"]}\n{\"op\":\"state\"}\n";
    // play() replaces the default source name with "test.scenario", which is the prefix expected
    // in the message below.
    PlayedScenario played = play(scenario);

    EXPECT_EQ(played.status, player::kMalformed);
    // Searching backwards from position 0 can only match at the very start, so this is a
    // starts-with check.
    EXPECT_EQ(played.errors.rfind("test.scenario:4: ", 0), 0u) << played.errors;
    EXPECT_NE(played.errors.find(GetParam().reason), std::string::npos) << played.errors;
    EXPECT_LT(played.errors.size(), kLongestMessage) << played.errors;
    // One state op stands before the bad line and one after it. A count of 0 would mean the
    // earlier lines never ran, and 2 that the run carried on.
    EXPECT_EQ(played.states.size(), 1u) << "lines after the malformed one ran";
}

// The sizes pick which check answers. nested(100000) is 200000 bytes and meets the length limit,
// while nested(30000) is 60000 bytes, fits, and reaches the depth check. The enclosing object
// counts as a level: 64 brackets make 65 levels and are refused, 63 make 64 and fail only for the
// value's type. The delimiter j is needed where a control name ends in a parenthesis followed by a
// quote, which would close a plain raw string.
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
        Malformed{R"({"op":"call","method":"Hide"})", "unknown method 'Hide' (use ShowMe, Werte or CloseMe)"},
        Malformed{R"({"op":"new","object":"main"})", "exists already"},
        Malformed{R"({"op":"fail","target":"disk"})", "unknown fault target 'disk'"},
        Malformed{R"({"op":"set","var":"x","value":2e380})", "not valid JSON"},
        Malformed{R"j({"op":"mouse","control":"Aktuell(8)","event":"down","button":1,"x":0,"y":0})j",
                  "Aktuell runs from (0) to (7)"},
        Malformed{R"j({"op":"mouse","control":"Timer(0)","event":"down","button":1,"x":0,"y":0})j",
                  "Timer takes no index"},
        Malformed{R"j({"op":"mouse","control":"Beschriftung","event":"down","button":1,"x":0,"y":0})j",
                  "Beschriftung runs from (0) to (1)"},
        Malformed{R"({"op":"mouse","control":"Lampe","event":"down","button":1,"x":0,"y":0})",
                  "unknown control 'Lampe' (use CheckForm, PicBox, Timer, Überschrift, Beschriftung(0..1), "
                  "BeschriftungFehler(0..7), Aktuell(0..7), Ausloeser(0..7) or LineGroup)"},
        Malformed{R"({"op":"mouse","control":"PicBox","event":"up","button":1,"x":0,"y":0})",
                  "\"down\" or \"move\""},
        // Hostile lines: deep, long, or quoting much.
        Malformed{setX(nested(100000)), "longer than 65536 bytes"},
        Malformed{setX(nested(30000)), "deeper than 64 levels"},
        Malformed{R"({"op":"call","method":"ShowMe","args":[)" + nested(30000) + "]}",
                  "deeper than 64 levels"},
        Malformed{setX(nested(64)), "deeper than 64 levels"},
        Malformed{setX(nested(63)), "must be a number, a string"},
        Malformed{setX("\"" + std::string(70000, 'a') + "\""), "longer than 65536 bytes"},
        Malformed{setX("\"" + std::string(60000, 'a')), "missing closing quote"},
        Malformed{setX("[" + std::string(30000, '1') + "]"), "number overflow"},
        Malformed{setX("[\"" + std::string(30000, 'a') + "\"]"), "must be a number, a string"},
        Malformed{R"({"op":")" + std::string(60000, 'o') + R"("})", "unknown op"},
        Malformed{R"({"op":"state",")" + std::string(60000, 'f') + R"(":1})", "unknown field"},
        Malformed{R"({"op":"fail","target":")" + std::string(60000, 't') + R"("})", "unknown fault target"}));

// Reading stops at the line limit even when the input never ends a line, as /dev/zero on standard
// input does.
class EndlessZeros : public std::streambuf {
  protected:
    // Each call offers the same buffer again, so the input has no end and never contains a
    // newline. The returned 0 is the first character, not the end-of-file value, so the stream
    // keeps reading.
    int_type underflow() override {
        setg(m_zeros, m_zeros, m_zeros + sizeof m_zeros);
        return 0;
    }

  private:
    char m_zeros[4096] = {};
};

// Calls the player directly because play() needs a finished string. The message therefore starts
// with the default source name, "scenario". A reader that waited for the end of the line would
// never return here.
TEST(MalformedScenario, AnInputThatNeverEndsALineStopsAtTheLineLimit) {
    EndlessZeros zeros;
    std::istream in(&zeros);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(player::runScenario(in, out, err, {}), player::kMalformed);
    EXPECT_EQ(err.str().rfind("scenario:1: the line is longer than 65536 bytes", 0), 0u) << err.str();
}

} // namespace
