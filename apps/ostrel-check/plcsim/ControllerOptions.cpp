#include "ostrel-check/ControllerOptions.h"

#include "plant/controller/ModbusEndpoint.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

namespace player {

void addControllerOptions(CLI::App& command, std::string& plc, std::string& map, const std::string& plcHelp) {
    command.add_option("--plc", plc, plcHelp)
        ->type_name("HOST:PORT")
        ->check(CLI::Validator(
            [](const std::string& text) {
                try {
                    platform::modbusEndpointFrom(text);
                    return std::string();
                } catch (const std::invalid_argument& wrong) {
                    return std::string(wrong.what());
                }
            },
            ""));
    command
        .add_option("--map", map,
                    "which controller register holds which variable (default: the shipped "
                    "plc/packaging-line.json in the assets)")
        ->type_name("FILE");
}

} // namespace player
