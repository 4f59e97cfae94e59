// The shipped examples play to their end, cleanly, on the headless backend.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::vector<std::filesystem::path> examples() {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(OSTREL_EXAMPLES_DIR))
        if (entry.path().extension() == ".scenario") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

PlayedScenario playFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    player::PlayOptions options;
    options.sourceName = file.filename().string();
    options.baseFolder = file.parent_path();
    return play(text.str(), options);
}

TEST(ExampleScenarios, EachPlaysToItsEndWithoutANote) {
    ASSERT_FALSE(examples().empty());
    for (const auto& file : examples()) {
        SCOPED_TRACE(file.filename().string());
        PlayedScenario played = playFile(file);
        EXPECT_EQ(played.status, player::kPlayed) << played.errors;
        EXPECT_EQ(played.errors, "");
        EXPECT_FALSE(played.states.empty());
    }
}

TEST(ExampleScenarios, TheStopAt1280EndsBesideTheArrow) {
    PlayedScenario played = playFile(std::filesystem::path(OSTREL_EXAMPLES_DIR) / "stop-1280.scenario");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    // Arrow at (900, 700): the left edge and the top of the band.
    EXPECT_EQ(state["form"]["left"], 0);
    EXPECT_EQ(state["form"]["top"], 2240);
    EXPECT_TRUE(state["reports"].empty()) << state["reports"].dump();
}

TEST(ExampleScenarios, TheArabicStopMirrorsTheCauseLabels) {
    PlayedScenario played = playFile(std::filesystem::path(OSTREL_EXAMPLES_DIR) / "stop-rtl-ar.scenario");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    EXPECT_EQ(state["scale"]["Arabisch"], true);
    EXPECT_EQ(state["controls"]["Überschrift"]["alignment"], 4);
    EXPECT_EQ(state["controls"]["BeschriftungFehler(0)"]["alignment"], 4);
    EXPECT_EQ(state["controls"]["Beschriftung(0)"]["alignment"], 7) << "the column headings keep theirs";
}

TEST(ExampleScenarios, TheMissingPictureIsToldToTheOperator) {
    PlayedScenario played = playFile(std::filesystem::path(OSTREL_EXAMPLES_DIR) / "missing-picture.scenario");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;

    EXPECT_FALSE(played.last()["messages"].empty());
}

} // namespace
