#pragma once
// A command whose part this build has not: it takes any arguments and says so when it is run.

#include "ostrel-check/Subcommand.h"

#include <string>

namespace player {

Subcommand addUnavailableCommand(CLI::App& app, const std::string& name, const std::string& description);

} // namespace player
