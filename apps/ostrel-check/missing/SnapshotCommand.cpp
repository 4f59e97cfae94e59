/*
 * Keeps `snapshot` in the command list, though running it only reports its absence.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

namespace player {

Subcommand addSnapshotCommand(CLI::App& app, const CommonOptions&) {
    return addUnavailableCommand(app, "snapshot", "Writes a PNG picture of the window");
}

} // namespace player
