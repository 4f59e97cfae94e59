#pragma once
// A controller map compared with what the panel reads for a machine: its two status words (built
// from the machine prefix) and, if the map names them on purpose, the panel's own settings.

#include "plant/controller/ModbusMap.h"

#include <string>
#include <vector>

namespace player {

struct MapFindings {
    std::vector<std::string> missing; // what the panel needs and the map lacks or maps wrongly: refused
    std::vector<std::string> notes;   // names the panel does not read, panel settings from the controller
};

// Each finding a sentence that names the variable and, for a misspelling, the name meant.
MapFindings checkMapAgainstPanel(const platform::ModbusMap& map, const std::string& maschine);

// "holding register 2 (40003)", "input register 0 (30001), bit 3", "input register 10000 (310001)".
std::string registerText(const platform::MappedVariable& variable);
const char* typeName(platform::RegisterType type);

} // namespace player
