// docs/scenario-format.md against the player: every op the player knows has its section with an
// example line, every fault target its row, and the whole scenario the reference ends with plays as
// it says.

#include "PlayedScenario.h"
#include "ostrel-check/FaultTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string reference() {
    std::ifstream in(std::filesystem::path(OSTREL_EXAMPLES_DIR).parent_path() / "docs" /
                     "scenario-format.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ScenarioFormatReference, EveryOpHasItsSectionAndAnExampleLine) {
    const std::string text = reference();
    ASSERT_FALSE(text.empty()) << "docs/scenario-format.md not found";
    for (const std::string& op : player::scenarioOps()) {
        EXPECT_TRUE(std::regex_search(text, std::regex("\n### [^\n]*`" + op + "`"))) << op << ": no section";
        EXPECT_NE(text.find("{\"op\":\"" + op + "\""), std::string::npos) << op << ": no example line";
    }
}

TEST(ScenarioFormatReference, EveryFaultTargetHasItsRow) {
    const std::string text = reference();
    ASSERT_FALSE(text.empty()) << "docs/scenario-format.md not found";
    for (std::string_view target : player::fault::kTargets)
        EXPECT_NE(text.find("\n| `\"" + std::string(target) + "\"` |"), std::string::npos)
            << target << ": no row";
    EXPECT_NE(text.find("\n| `\"" + std::string(player::fault::kPicture) + "\" + NAME` |"),
              std::string::npos);
}

TEST(ScenarioFormatReference, TheWholeScenarioPlaysToItsThreeStates) {
    const std::string text = reference();
    const size_t section = text.find("## A whole scenario");
    ASSERT_NE(section, std::string::npos);
    const size_t start = text.find("```text\n", section);
    ASSERT_NE(start, std::string::npos);
    const size_t begin = start + std::string("```text\n").size();
    const std::string scenario = text.substr(begin, text.find("```", begin) - begin);

    PlayedScenario played = play(scenario);
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    ASSERT_EQ(played.states.size(), 3u);
    EXPECT_TRUE(played.states[0]["form"]["visible"].get<bool>());
    // The end position (bit 1) clears, and its lamp goes dark with the next tick.
    EXPECT_EQ(played.states[0]["controls"]["Aktuell(1)"]["picture"], "OstrelHeader_Check_1_1280.gif");
    EXPECT_EQ(played.states[1]["controls"]["Aktuell(1)"]["picture"], "OstrelHeader_Check_0_1280.gif");
    EXPECT_FALSE(played.states[2]["form"]["visible"].get<bool>());
}

} // namespace
