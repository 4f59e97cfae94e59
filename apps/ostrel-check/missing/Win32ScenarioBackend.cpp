/*
 * Names the "win32" backend but pairs the name with a null pointer.
 */
#include "ostrel-check/ScenarioBackends.h"

namespace player {

ScenarioBackendMaker win32ScenarioBackend() {
    return {"win32", nullptr};
}

} // namespace player
