#pragma once
// `ostrel-check plc-check`: a controller map tried against its controller, every variable read once.

#include "ostrel-check/Subcommand.h"

#include <iosfwd>
#include <string>

namespace player {

struct PlcCheckOptions {
    std::string plc;
    std::string map;
    std::string machine{"2"};
};

// Compares the map with what the panel reads, then reads each mapped variable once and prints its
// register, raw word and value. 0 when every one read and the panel finds all it needs, else 1.
int runPlcCheck(const PlcCheckOptions& options, std::ostream& out, std::ostream& err);

} // namespace player
