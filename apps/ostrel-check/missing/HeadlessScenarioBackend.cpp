/*
 * Names the "headless" backend but pairs the name with a null pointer.
 */
#include "ostrel-check/ScenarioBackends.h"

namespace player {

ScenarioBackendMaker headlessScenarioBackend() {
    return {"headless", nullptr};
}

} // namespace player
