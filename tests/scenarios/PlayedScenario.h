#pragma once
// Plays a scenario in-process and keeps what came out: the exit status, each state line as text
// and parsed with its key order, and the messages.

#include "ostrel-check/ScenarioPlayer.h"

#include <nlohmann/json.hpp>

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
