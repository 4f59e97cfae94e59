/*
 * Keeps `plc-sim` in the command list, though running it only reports its absence.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

namespace player {

Subcommand addPlcSimCommand(CLI::App& app, const CommonOptions&) {
    return addUnavailableCommand(app, "plc-sim", "The demo line's simulated controller");
}

} // namespace player
