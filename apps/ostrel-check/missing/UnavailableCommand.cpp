/*
 * Keeps a command name visible in the help while its run function just prints a message and
 * returns the player's failure status.
 */
#include "ostrel-check/missing/UnavailableCommand.h"

#include "ostrel-check/ScenarioPlayer.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace player {

Subcommand addUnavailableCommand(CLI::App& app, const std::string& name, const std::string& description) {
    CLI::App* command = app.add_subcommand(name, description + " (not in this build)");
    // Otherwise CLI11 would reject unknown options before the message could appear.
    command->allow_extras();
    // The name is captured by copy because the function runs after this call has returned.
    return {command, [name](std::ostream&, std::ostream& err) {
                err << "ostrel-check: '" << name << "' is not available in this build.\n"
                    << "Use 'ostrel-check play FILE' to rehearse a scenario.\n";
                return kPlayerFailed;
            }};
}

} // namespace player
