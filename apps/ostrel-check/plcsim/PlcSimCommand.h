#pragma once
// `ostrel-check plc-sim`: the demo line's simulated controller as a program of its own, serving
// Modbus TCP until SIGINT or SIGTERM.

#include "ostrel-check/Subcommand.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace player {

struct PlcSimOptions {
    uint16_t port{1502}; // 0: a free one
    std::string map;     // the map file; empty: the shipped one
    std::string bind{"127.0.0.1"};
    int maxClients{32};
    int idleTimeoutSeconds{10};
    bool writable{false};
};

// Serves until a SIGINT or SIGTERM arrives; 0 then, 1 when it cannot serve.
int runPlcSim(const PlcSimOptions& options, std::ostream& out, std::ostream& err);

} // namespace player
