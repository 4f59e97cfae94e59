#pragma once
// The backends a player can be built with, found as the commands are: each by its own file where
// this build has it, by its stand-in in missing/ where not.

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/ScenarioBackend.h"

#include <memory>

namespace player {

struct ScenarioBackendMaker {
    const char* name;
    // Null for a backend this build has not.
    std::unique_ptr<ScenarioBackend> (*make)(const FaultSwitches& faults);
};

ScenarioBackendMaker headlessScenarioBackend();
ScenarioBackendMaker linuxScenarioBackend();
ScenarioBackendMaker waylandScenarioBackend();
ScenarioBackendMaker win32ScenarioBackend();

} // namespace player
