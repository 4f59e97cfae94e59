/*
 * Keeps `journal` in the command list, though running it only reports its absence.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

namespace player {

Subcommand addJournalCommand(CLI::App& app, const CommonOptions&) {
    return addUnavailableCommand(app, "journal", "Downtime by cause from a stop journal");
}

} // namespace player
