// The lang op switches the language of an open window, from texts or from a language file; and a line
// that is not JSON names the column where it went wrong.

#include "PlayedScenario.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

// Plays short scenarios built in memory and checks how the lang op and broken lines behave. The
// fixture writes two small language files into a folder of its own and plays with that folder as
// the base, so scenario lines can name the files by relative path. State lines placed between the
// ops record the window's texts at each step, and they also show how far a failing run got before
// it stopped.
const std::string kShowMe = R"({"op":"call","method":"ShowMe","args":[300,500,7,1,"2"]})";
const std::string kState = R"({"op":"state"})";

// A scenario folder with lang/en.lang that has texts for the heading and the current column only.
class LanguageFolder : public testing::Test {
  protected:
    void SetUp() override {
        // The folder must exist before the files are written, since a file stream creates no
        // folders. Each stream is a temporary and closes at the end of its statement, so the files
        // are complete before a scenario reads them.
        fs::create_directories(m_folder / "lang");
        std::ofstream(m_folder / "lang" / "en.lang") << "# partial\n@PLCStatus.20=Stop diagnosis\n"
                                                        "@PLCStatus.21=Current\n";
        std::ofstream(m_folder / "lang" / "broken.lang") << "@PLCStatus.20=Stop diagnosis\nCurrent\n";
    }
    void TearDown() override { fs::remove_all(m_folder); }

    PlayedScenario playHere(const std::string& scenario) {
        player::PlayOptions options;
        options.baseFolder = m_folder;
        return play(scenario, options);
    }

  private:
    // Unique per run: the same test may run in several build trees at once.
    fs::path m_folder =
        fs::temp_directory_path() / ("ostrel-lang-op-" + std::to_string(std::random_device()()));
};

// The control must be present in the state line: lookup on a const JSON value does not create a
// missing key.
std::string shown(const nlohmann::ordered_json& state, const char* control) {
    return state["controls"][control]["text"].get<std::string>();
}

// Each switch replaces the whole language: a key the new one lacks shows the label's German default,
// as at start-up, never the text of the language before.
TEST_F(LanguageFolder, FileAndTextsSwitchTheOpenWindowAndKeysWithoutTextShowTheirGermanDefault) {
    PlayedScenario played =
        playHere(configured(1280) + lines({kShowMe, R"({"op":"lang","file":"lang/en.lang"})", kState,
                                           R"({"op":"lang","texts":{"@PLCStatus.22":"Trigger"}})", kState}));
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    ASSERT_EQ(played.states.size(), 2u);
    struct {
        const char* control;
        const char* afterFile;
        const char* afterTexts;
    } expected[] = {{"Überschrift", "Stop diagnosis", "Stoppdiagnose"},
                    {"Beschriftung(0)", "Current", "Aktuell"},
                    {"Beschriftung(1)", "Auslöser", "Trigger"},
                    {"BeschriftungFehler(0)", "Stop bei Einrichten", "Stop bei Einrichten"}};
    for (const auto& label : expected) {
        EXPECT_EQ(shown(played.states[0], label.control), label.afterFile) << label.control;
        EXPECT_EQ(shown(played.states[1], label.control), label.afterTexts) << label.control;
    }
    // The window stayed open the whole time.
    EXPECT_TRUE(played.states[1]["form"]["visible"].get<bool>());
}

TEST_F(LanguageFolder, AMalformedLangLineStopsTheRunAtItsLine) {
    struct {
        std::string line;
        const char* reason;
    } cases[] = {
        {R"({"op":"lang","texts":{},"file":"lang/en.lang"})", "either texts or file"},
        {R"({"op":"lang"})", "either texts or file"},
        {R"({"op":"lang","file":"lang/fr.lang"})", "can not be opened"},
        {R"({"op":"lang","file":"lang/broken.lang"})", "broken.lang', line 2: no '='"},
        {R"({"op":"lang","file":7})", "field 'file' of op 'lang' must be"},
        {R"({"op":"lang","texts":{"@PLCStatus.20":1}})", "must be a string"},
    };
    for (const auto& c : cases) {
        // The bad line stands between two state lines. Exactly one recorded state proves that the
        // line before it was played and the line after it was not.
        PlayedScenario played = playHere(lines({kState, c.line, kState}));
        EXPECT_EQ(played.status, player::kMalformed) << c.line;
        EXPECT_EQ(played.errors.rfind("test.scenario:2: ", 0), 0u) << played.errors;
        EXPECT_NE(played.errors.find(c.reason), std::string::npos) << played.errors;
        EXPECT_EQ(played.states.size(), 1u) << c.line;
    }
}

TEST(JsonErrors, NameTheColumnInTheLineNotLineOne) {
    // The first line has 13 characters and simply ends, so the error is at column 14, one past the
    // end. In the third, the two leading spaces count, which puts the closing brace at 17. In the
    // last, counting bytes would give 32.
    struct {
        std::string line;
        const char* at;
    } cases[] = {
        {R"({"op":"state")", "not valid JSON at column 14: "},
        {R"({"op":x})", "not valid JSON at column 7: "},
        {R"(  {"op":"state",})", "not valid JSON at column 17: "},
        // Columns count characters: Ü is one, though two bytes.
        {R"({"op":"set","var":"Ü","value":x})", "not valid JSON at column 31: "},
    };
    for (const auto& c : cases) {
        // The comment line counts too, so the broken line is the third.
        PlayedScenario played = play(lines({"# first", kState, c.line}));
        EXPECT_EQ(played.status, player::kMalformed) << c.line;
        EXPECT_EQ(played.errors.rfind(std::string("test.scenario:3: ") + c.at, 0), 0u) << played.errors;
        EXPECT_EQ(played.errors.find("line 1"), std::string::npos) << played.errors;
    }
}

} // namespace
