/*
 * Turns a backend's name into a new ScenarioBackend that gets the caller's fault switches. A name
 * this binary cannot serve ends in BackendUnavailable with a text for the user.
 */
#include "ostrel-check/BackendChoice.h"

#include "ostrel-check/HeadlessScenarioBackend.h"

#ifdef OSTREL_HAVE_CAIRO
#include "ostrel-check/LinuxScenarioBackend.h"
#endif

namespace player {

std::vector<std::string> knownBackends() {
    return {"headless", "linux"};
}

std::unique_ptr<ScenarioBackend> makeScenarioBackend(const std::string& name,
                                                     const platform::FaultSwitches& faults) {
    if (name == "headless") return std::make_unique<HeadlessScenarioBackend>(faults);
    if (name == "linux") {
#ifdef OSTREL_HAVE_CAIRO
        // A std::exception from the constructor becomes BackendUnavailable with its text kept, so
        // callers handle a failed start like an unknown name.
        try {
            return std::make_unique<LinuxScenarioBackend>(faults);
        } catch (const std::exception& noDisplay) {
            throw BackendUnavailable(noDisplay.what());
        }
#else
        throw BackendUnavailable("the linux backend is not built in this binary; use --backend headless");
#endif
    }
    throw BackendUnavailable("unknown backend '" + name + "'; use headless or linux");
}

} // namespace player
