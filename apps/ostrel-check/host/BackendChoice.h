#pragma once
// The backends this binary can play scenarios on, by the name the command line gives.

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/ScenarioBackend.h"

#include <memory>
#include <string>
#include <vector>

namespace player {

// The names accepted by makeScenarioBackend, the default first.
std::vector<std::string> knownBackends();

// BackendUnavailable for a name this binary does not know or was built without.
std::unique_ptr<ScenarioBackend> makeScenarioBackend(const std::string& name, const FaultSwitches& faults);

} // namespace player
