#pragma once
// The panel's line to its controller over Modbus TCP: the demo line's simulated controller, started
// here on the loopback address, or an external one. The kit's Modbus variable service reads it; it
// serves what the map names, the panel keeps its own settings.

#include "ostrel-check/PlcSimulator.h"
#include "plant/controller/ModbusEndpoint.h"
#include "plant/controller/ModbusMap.h"
#include "plant/controller/ModbusVariableService.h"
#include "platform/kit/ErrorMessageService.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace player {

// The map of the demo line that ships in the assets folder.
std::string shippedMapFile(const std::string& assetsFolder);

// No good answer came from the controller in time.
class ControllerSilent : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ControllerLink {
  public:
    // Starts the simulated controller on a free port of the loopback address.
    ControllerLink(const platform::ModbusMap& map, ServedPanel panel);
    // Reads the controller at `address`.
    ControllerLink(const platform::ModbusMap& map, const platform::ModbusEndpoint& address);

    const std::shared_ptr<platform::ModbusVariableService>& variables() const { return m_variables; }
    // Where the status words come from, for the first line a command prints.
    std::string description() const;
    // The moment the link was made, which is the simulated line's time 0.
    PlcSimulator::Clock::time_point startedAt() const { return m_startedAt; }

    // Returns once both status words read; ControllerSilent says what to check when they do not
    // within `patience`.
    void waitForStatusWords(std::chrono::milliseconds patience) const;
    // What to say at start: names of the map the panel does not read, panel settings the controller
    // serves and their values when the panel does not know them.
    std::vector<std::string> startNotes() const;

    // Each change of the link as a line of the kit's log, from now on.
    void tellLinkChanges(platform::ReportSinks sinks);
    bool linkLost() const { return m_variables->linkLost(); }

  private:
    void told(const platform::ModbusLinkChange& change);

    platform::ModbusMap m_map;
    std::mutex m_sinksLock;
    platform::ReportSinks m_sinks;
    std::unique_ptr<PlcSimulator> m_simulator; // null for an external controller
    std::shared_ptr<platform::ModbusVariableService> m_variables;
    PlcSimulator::Clock::time_point m_startedAt;
};

// How long a command waits for the first good answer of its controller.
inline constexpr std::chrono::seconds kFirstAnswerPatience{3};

// The controller a command reads, on the map in `mapFile` (empty: the shipped one in `assets`): the
// simulated one serving `panel` when `plc` is empty, else the one at `plc`. A map that cannot be
// used, or lacks a status word of the demo's machine, fails with a message naming it.
std::unique_ptr<ControllerLink> linkToController(const std::string& plc, std::string mapFile,
                                                 const std::string& assets, ServedPanel panel);

} // namespace player
