/*
 * Names the "linux" backend but pairs the name with a null pointer.
 */
#include "ostrel-check/ScenarioBackends.h"

namespace player {

ScenarioBackendMaker linuxScenarioBackend() {
    return {"linux", nullptr};
}

} // namespace player
