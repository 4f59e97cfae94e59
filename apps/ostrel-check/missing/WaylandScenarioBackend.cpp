/*
 * Names the "wayland" backend but pairs the name with a null pointer.
 */
#include "ostrel-check/ScenarioBackends.h"

namespace player {

ScenarioBackendMaker waylandScenarioBackend() {
    return {"wayland", nullptr};
}

} // namespace player
