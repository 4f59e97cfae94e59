/*
 * Keeps `plc-check` in the command list, though running it only reports its absence.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

namespace player {

Subcommand addPlcCheckCommand(CLI::App& app, const CommonOptions&) {
    return addUnavailableCommand(app, "plc-check", "Reads every variable of a controller map once");
}

} // namespace player
