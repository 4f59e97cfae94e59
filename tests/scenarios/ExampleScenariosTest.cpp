// The shipped examples play to their end, cleanly, on the headless backend.

#include "PlayedScenario.h"
#include "platform/services/LanguageDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Plays the shipped example scenarios and checks their outcome. One test takes every example and
// asks only for a full run, no error text and at least one state line; the others pick single
// examples and look at details of the last state, such as the form's place, label alignment and
// messages. The translated examples are also compared with the shipped language files, so a text
// changed in one place but not the other is noticed.
TEST(ExampleScenarios, EachPlaysToItsEndWithoutANote) {
    // Without this check an empty or wrong folder would let the loop below pass without playing
    // anything.
    ASSERT_FALSE(scenariosIn(OSTREL_EXAMPLES_DIR).empty());
    for (const auto& file : scenariosIn(OSTREL_EXAMPLES_DIR)) {
        SCOPED_TRACE(file.filename().string());
        PlayedScenario played = playFile(file);
        EXPECT_EQ(played.status, player::kPlayed) << played.errors;
        EXPECT_EQ(played.errors, "");
        EXPECT_FALSE(played.states.empty());
    }
}

// The texts a lang op of the example gives.
nlohmann::json langTextsOf(const std::filesystem::path& file) {
    // Only a line that begins with exactly these characters is found: a space before the brace or
    // another key ahead of op hides it. The first match wins.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(R"({"op":"lang")", 0) == 0) return nlohmann::json::parse(line)["texts"];
    // A null value fails the caller's is_object check, so an example without a lang op is reported
    // there.
    return nullptr;
}

TEST(ExampleScenarios, TheTranslatedExamplesCarryTheShippedTexts) {
    for (auto [example, language] :
         {std::pair{"stop-1024-en.scenario", "en"}, {"stop-rtl-ar.scenario", "ar"}}) {
        SCOPED_TRACE(example);
        nlohmann::json texts = langTextsOf(std::filesystem::path(OSTREL_EXAMPLES_DIR) / example);
        ASSERT_TRUE(texts.is_object());
        platform::LanguageDatabase shipped;
        shipped.loadFile(platform::languageFilePath(OSTREL_ASSETS_DIR, language));
        // The loop below sees only the keys the example has, so the count is what catches a
        // dropped one.
        EXPECT_EQ(texts.size(), 11u);
        for (const auto& [key, text] : texts.items())
            EXPECT_EQ(shipped.lookup(key), text.get<std::string>()) << key;
    }
}

TEST(ExampleScenarios, TheStopAt1280EndsBesideTheArrow) {
    PlayedScenario played = playFile(std::filesystem::path(OSTREL_EXAMPLES_DIR) / "stop-1280.scenario");
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const auto& state = played.last();

    // Arrow at (900, 700): the left edge and the top of the band (2240, at its pixel).
    EXPECT_EQ(state["form"]["left"], 0);
    // With 15 units to a pixel, 2240 falls at pixel 149.33, and the whole pixel 149 gives 149 × 15
    // = 2235.
    EXPECT_EQ(state["form"]["top"], 2235);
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

    // The run still counts as played: the missing picture shows up among the messages of the
    // state, not as a failure.
    EXPECT_FALSE(played.last()["messages"].empty());
}

} // namespace
