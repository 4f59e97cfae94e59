/*
 * Keeps `demo` in the command list, though running it only reports its absence.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

namespace player {

Subcommand addDemoCommand(CLI::App& app, const CommonOptions&) {
    return addUnavailableCommand(app, "demo", "The demo host: a packaging line whose stations stop");
}

} // namespace player
