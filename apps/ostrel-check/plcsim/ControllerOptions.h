#pragma once
// The options of a command that may read a controller: --plc HOST:PORT and --map FILE.

#include <string>

namespace CLI {
class App;
}

namespace player {

void addControllerOptions(CLI::App& command, std::string& plc, std::string& map, const std::string& plcHelp);

} // namespace player
