#include "ostrel-check/BackendChoice.h"

#include "ostrel-check/HeadlessScenarioBackend.h"

namespace player {

std::vector<std::string> knownBackends() {
    return {"headless", "linux"};
}

std::unique_ptr<ScenarioBackend> makeScenarioBackend(const std::string& name,
                                                     const platform::FaultSwitches& faults) {
    if (name == "headless") return std::make_unique<HeadlessScenarioBackend>(faults);
    if (name == "linux")
        throw BackendUnavailable("the linux backend is not built in this binary; use --backend headless");
    throw BackendUnavailable("unknown backend '" + name + "'; use headless or linux");
}

} // namespace player
