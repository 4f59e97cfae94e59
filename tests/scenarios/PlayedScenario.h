#pragma once
// Plays a scenario in-process and keeps what came out: the exit status, each state line as text
// and parsed with its key order, and the messages.

#include "ostrel-check/ScenarioPlayer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

struct PlayedScenario {
    int status{-1};
    std::vector<std::string> lines;
    std::vector<nlohmann::ordered_json> states;
    std::string errors;

    const nlohmann::ordered_json& last() const { return states.back(); }
};

inline PlayedScenario play(const std::string& scenario, player::PlayOptions options = {}) {
    if (options.sourceName == "scenario") options.sourceName = "test.scenario";
    if (options.pictureFolder.empty()) options.pictureFolder = OSTREL_ASSETS_DIR;
    std::istringstream in(scenario);
    std::ostringstream out;
    std::ostringstream err;
    PlayedScenario played;
    played.status = player::runScenario(in, out, err, options);
    played.errors = err.str();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
        played.lines.push_back(line);
        played.states.push_back(nlohmann::ordered_json::parse(line));
    }
    return played;
}

// The scenario files of a folder, in the order of their names.
inline std::vector<std::filesystem::path> scenariosIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".scenario") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

// A scenario file played as `ostrel-check play FILE` plays it.
inline PlayedScenario playFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    player::PlayOptions options;
    options.sourceName = file.filename().string();
    options.baseFolder = file.parent_path();
    return play(text.str(), options);
}

// The keys of a JSON object in the order they were written.
inline std::vector<std::string> keysOf(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

// Scenario lines joined into one scenario.
inline std::string lines(std::initializer_list<std::string> each) {
    std::string joined;
    for (const std::string& line : each)
        joined += line + "\n";
    return joined;
}

// The host's set-up every stop needs: both configuration variables.
inline std::string configured(int aufloesung) {
    return R"({"op":"set","var":"parameter<.aufloesung>","value":)" + std::to_string(aufloesung) + "}\n" +
           R"({"op":"set","var":"Ch-1.param_client<.arabisch>","value":0})" + "\n";
}
