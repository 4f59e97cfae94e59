// Every example and every placement scenario prints, byte for byte, the state lines of the file
// beside it (NAME.expected). A change that means to change them rewrites the files with
// scripts/update-expected.sh; the diff of those files then shows what changed.

#include "PlayedScenario.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Messages name pictures by their full path; the files hold the assets folder as this word, so
// that they read the same on every machine.
constexpr std::string_view kAssetsPlaceholder = "<assets>";

std::string withAssetsPlaceholder(std::string line) {
    const std::string folder = OSTREL_ASSETS_DIR;
    for (auto at = line.find(folder); at != std::string::npos; at = line.find(folder, at))
        line.replace(at, folder.size(), kAssetsPlaceholder);
    return line;
}

std::vector<fs::path> scenariosWithExpectedLines() {
    std::vector<fs::path> all = scenariosIn(OSTREL_EXAMPLES_DIR);
    for (const fs::path& placement : scenariosIn(OSTREL_PLACEMENT_SCENARIOS_DIR))
        all.push_back(placement);
    return all;
}

std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "examples_stop_1280": the folder and the file name, as a test's name may spell them.
std::string testNameOf(const fs::path& scenario) {
    std::string name = scenario.parent_path().filename().string() + "_" + scenario.stem().string();
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
    return name;
}

class ExpectedStates : public ::testing::TestWithParam<fs::path> {};

TEST_P(ExpectedStates, PrintsTheLinesOfTheFileBesideIt) {
    const fs::path scenario = GetParam();
    const fs::path expectedFile = fs::path(scenario).replace_extension(".expected");
    ASSERT_TRUE(fs::exists(expectedFile))
        << expectedFile << " is missing: write it with scripts/update-expected.sh";

    PlayedScenario played = playFile(scenario);
    ASSERT_EQ(played.status, player::kPlayed) << played.errors;
    const std::vector<std::string> expected = linesOf(expectedFile);
    ASSERT_EQ(played.lines.size(), expected.size()) << "state lines printed and in " << expectedFile;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string line = withAssetsPlaceholder(played.lines[i]);
        if (line == expected[i]) continue;
        // What differs, as a JSON patch from the expected line to the printed one; a line that is
        // no JSON at all is shown whole.
        std::string difference = line;
        if (nlohmann::json::accept(expected[i]))
            difference =
                nlohmann::json::diff(nlohmann::json::parse(expected[i]), nlohmann::json::parse(line)).dump();
        ADD_FAILURE() << "state line " << i + 1 << " differs from " << expectedFile << ": " << difference
                      << "\n(if the change is meant, rewrite the files with scripts/update-expected.sh)";
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ExpectedStates, ::testing::ValuesIn(scenariosWithExpectedLines()),
                         [](const ::testing::TestParamInfo<fs::path>& scenario) {
                             return testNameOf(scenario.param);
                         });

} // namespace
