/*
 * Registers the plc-check subcommand and carries it out. The command's callback fills in the map
 * file when none was given and hands the options to runPlcCheck, which loads the map, compares it
 * with the panel's needs and then reads the variables one by one over a single connection object.
 * Findings of the comparison do not stop the reads, so one run reports both kinds of trouble, and
 * both feed the exit code.
 */
#include "ostrel-check/PlcCheckCommand.h"

#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/ControllerOptions.h"
#include "ostrel-check/PlcCheck.h"
#include "plant/controller/ModbusConnection.h"
#include "plant/controller/ModbusEndpoint.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <ostream>

namespace player {

namespace {

// Bit -1, or any negative one, makes a bool of the whole word; otherwise only that bit counts. The
// word 0x0008 is true for bit 3 and false for bit 2. 0xFFFE prints as int16 -2 but as uint16
// 65534.
std::string converted(const platform::MappedVariable& variable, uint16_t word) {
    switch (variable.type) {
    case platform::RegisterType::Int16:
        return "int16 " + std::to_string(static_cast<int16_t>(word));
    case platform::RegisterType::UInt16:
        return "uint16 " + std::to_string(word);
    case platform::RegisterType::Bool:
        return std::string("bool ") +
               ((variable.bit < 0 ? word != 0 : ((word >> variable.bit) & 1) != 0) ? "true" : "false");
    }
    return "?";
}

} // namespace

Subcommand addPlcCheckCommand(CLI::App& app, const CommonOptions& common) {
    // Shared with the callback, because CLI11 writes into these fields while parsing, after this
    // function has returned. `common` is captured by reference and must outlive the returned
    // Subcommand.
    auto options = std::make_shared<PlcCheckOptions>();
    CLI::App* command = app.add_subcommand(
        "plc-check",
        "A controller map tried against its controller: names what the panel needs and the map\n"
        "lacks or misspells, then reads every mapped variable once and prints its register, raw\n"
        "word and value. Exits 1 when one fails.");
    addControllerAddress(*command, options->plc, "the controller, e.g. 127.0.0.1:1502", true);
    command
        ->add_option("--map", options->map,
                     "the map file (default: plc/packaging-line.json in the assets; the format:\n"
                     "/usr/share/doc/ostrel-header-check-doc/controller-map.md)")
        ->type_name("FILE");
    command
        ->add_option("--machine", options->machine,
                     "the panel's machine prefix the status words are named by")
        ->capture_default_str();
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                PlcCheckOptions chosen = *options;
                // Resolved when the command runs, not at registration: only then is the asset
                // option parsed, and a given --map needs no asset folder at all.
                if (chosen.map.empty())
                    chosen.map = shippedMapFile(findAssetFolder(assetSearchFor(common.assets)));
                return runPlcCheck(chosen, out, err);
            }};
}

int runPlcCheck(const PlcCheckOptions& options, std::ostream& out, std::ostream& err) {
    try {
        const platform::ModbusMap map = platform::ModbusMap::load(options.map);
        const platform::ModbusEndpoint endpoint = platform::modbusEndpointFrom(options.plc);
        const MapFindings findings = checkMapAgainstPanel(map, options.machine);
        for (const std::string& missing : findings.missing)
            err << "plc-check: " << options.map << ": " << missing << "\n";
        for (const std::string& note : findings.notes)
            out << "plc-check: " << options.map << ": " << note << "\n";

        platform::ModbusConnection connection(endpoint.host, endpoint.port, map.settings());
        out << "plc-check: reading " << map.variables().size() << " variables of " << options.map << " from "
            << connection.endpoint() << ", unit " << map.settings().unit << "\n";
        int failed = 0;
        for (const auto& [name, variable] : map.variables()) {
            std::string result;
            // A device may close after each answer: each read then goes on a new connection.
            connection.closedByPeer();
            std::optional<std::string> closed = connection.isOpen() ? std::nullopt : connection.open();
            // A failed open costs only this variable; the next one tries to connect again.
            if (closed) {
                result = "failed: " + *closed;
            } else {
                uint16_t word = 0;
                // One register per request, even where two bools share a word, so a failure can be
                // pinned to one name.
                platform::ReadOutcome outcome = connection.read({variable.address, 1, variable.table}, &word);
                if (outcome.kind == platform::ReadOutcome::Good) {
                    char raw[16];
                    std::snprintf(raw, sizeof raw, "0x%04X", word);
                    result = std::string("raw ") + raw + "  " + converted(variable, word);
                } else {
                    result = "failed: " + outcome.reason;
                }
            }
            // The count goes by the text: both failure branches start with "failed", a good read
            // with "raw". Rewording either must keep that difference.
            if (result.starts_with("failed")) ++failed;
            out << "  " << name << "  " << registerText(variable) << "  " << result << "\n";
        }
        out << "plc-check: " << map.variables().size() - static_cast<size_t>(failed) << " read, " << failed
            << " failed" << std::endl;
        // Notes leave the exit code alone; a missing entry gives 1 even when every read succeeded.
        return failed == 0 && findings.missing.empty() ? 0 : 1;
    } catch (const std::exception& failure) {
        err << "ostrel-check plc-check: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace player
