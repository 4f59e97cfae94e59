/*
 * Registers the --plc and --map options on a CLI11 command. Parsed values land in the caller's
 * strings, which CLI11 holds by reference, so both must outlive the parse. An address is tried out
 * during the parse, whereas the map's name is only stored.
 */
#include "ostrel-check/ControllerOptions.h"

#include "plant/controller/ModbusEndpoint.h"

#include <CLI/CLI.hpp>

#include <stdexcept>

namespace player {

void addControllerAddress(CLI::App& command, std::string& plc, const std::string& plcHelp, bool required) {
    command.add_option("--plc", plc, plcHelp)
        ->type_name("HOST:PORT")
        ->required(required)
        ->check(CLI::Validator(
            [](const std::string& text) {
                // CLI11 takes an empty string from a validator as acceptance and other text as the
                // usage error. The parsed endpoint is dropped, so plc keeps the text as typed.
                try {
                    platform::modbusEndpointFrom(text);
                    return std::string();
                } catch (const std::invalid_argument& wrong) {
                    return std::string(wrong.what());
                }
            },
            ""));
}

void addControllerOptions(CLI::App& command, std::string& plc, std::string& map, const std::string& plcHelp) {
    addControllerAddress(command, plc, plcHelp, false);
    command
        .add_option("--map", map,
                    "which controller register holds which variable (default: the shipped "
                    "plc/packaging-line.json in the assets; the format: "
                    "/usr/share/doc/ostrel-header-check-doc/controller-map.md)")
        ->type_name("FILE");
}

} // namespace player
