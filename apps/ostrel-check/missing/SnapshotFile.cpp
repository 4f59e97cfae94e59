/*
 * Refuses every snapshot by throwing BackendUnavailable; the arguments are ignored and no file is
 * written.
 */
#include "ostrel-check/SnapshotFile.h"

#include "ostrel-check/ScenarioBackend.h"

namespace player {

void writeSnapshot(platform::Form&, const std::string&, float, float) {
    throw BackendUnavailable("snapshot needs the cairo renderer, which this build was made without");
}

} // namespace player
