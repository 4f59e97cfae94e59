#include "ostrel-check/ScenarioBackend.h"

namespace player {

void ScenarioBackend::snapshot(platform::Form*, const std::string&) {
    throw BackendUnavailable(
        std::string("snapshot is not available yet: this build cannot draw the window on the ") + name() +
        " backend");
}

} // namespace player
