#pragma once
// Which kit variable lives in which register of the controller, and how the poller talks to it.
// Loaded from a JSON map file, described in docs/controller-map.md:
//   { "unit": 1, "pollMs": 500, ...,
//     "variables": { "Ch1.2_T_status<.m2_st_check_aktuell>": { "register": 2, "type": "int16" },
//                    "Ch1.2_T_status<.m2_st_check_ausloeser>": { "address": 40004, "type": "int16" },
//                    "running": { "table": "input", "register": 0, "bit": 3 }, ... } }

#include "plant/controller/ReadPlan.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace platform {

enum class RegisterType { Int16, UInt16, Bool };

struct MappedVariable {
    RegisterTable table{RegisterTable::Holding};
    uint16_t address{0}; // 0-based
    RegisterType type{RegisterType::Int16};
    int bit{-1}; // 0 to 15: that bit of the register, as a bool; -1: the whole register
};

struct ModbusSettings {
    int unit{1};
    std::chrono::milliseconds poll{500};
    std::chrono::milliseconds stale{1500};
    std::chrono::milliseconds connectTimeout{1000};
    std::chrono::milliseconds responseTimeout{500};
    std::chrono::milliseconds reconnectMin{100};
    std::chrono::milliseconds reconnectMax{5000};
};

// A map file that cannot be used; the message names the file and the member.
class ModbusMapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ModbusMap {
  public:
    // `origin` names the text in messages (the file name).
    static ModbusMap parse(const std::string& text, const std::string& origin);
    static ModbusMap load(const std::string& file);

    const ModbusSettings& settings() const { return m_settings; }
    const std::map<std::string, MappedVariable, std::less<>>& variables() const { return m_variables; }

  private:
    ModbusSettings m_settings;
    std::map<std::string, MappedVariable, std::less<>> m_variables;
};

} // namespace platform
