#pragma once
// Which kit variable lives in which holding register of the controller, and how the poller talks to
// it. Loaded from a JSON map file:
//   { "unit": 1, "pollMs": 100, ...,
//     "variables": { "parameter<.aufloesung>": { "register": 0, "type": "int16" }, ... } }

#include <chrono>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

namespace platform {

enum class RegisterType { Int16, UInt16, Bool };
// Holding registers are read with function 3, input registers with function 4.
enum class RegisterTable { Holding, Input };

struct MappedVariable {
    uint16_t address{0}; // 0-based holding register
    RegisterType type{RegisterType::Int16};
};

struct ModbusSettings {
    int unit{1};
    std::chrono::milliseconds poll{100};
    std::chrono::milliseconds stale{300};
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
