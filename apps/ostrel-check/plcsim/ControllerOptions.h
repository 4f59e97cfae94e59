#pragma once
// The options of a command that may read a controller: --plc HOST:PORT and --map FILE.

#include <string>

namespace CLI {
class App;
}

namespace player {

void addControllerOptions(CLI::App& command, std::string& plc, std::string& map, const std::string& plcHelp);

// --plc HOST:PORT alone; a value that names no controller is a usage error.
void addControllerAddress(CLI::App& command, std::string& plc, const std::string& plcHelp, bool required);

} // namespace player
