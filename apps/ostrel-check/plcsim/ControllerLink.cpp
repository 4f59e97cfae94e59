#include "ostrel-check/ControllerLink.h"

#include "display/MGlobal.h"
#include "ostrel-check/DemoLine.h"
#include "ostrel-check/PanelSetup.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <filesystem>
#include <thread>

namespace player {

std::string shippedMapFile(const std::string& assetsFolder) {
    return (std::filesystem::path(assetsFolder) / "plc" / "packaging-line.json").string();
}

ControllerLink::ControllerLink(const platform::ModbusMap& map, ServedPanel panel)
    : m_simulator(std::make_unique<PlcSimulator>(map, panel)),
      m_variables(std::make_shared<platform::ModbusVariableService>(map, m_simulator->address(),
                                                                    m_simulator->port())),
      m_startedAt(m_simulator->startedAt()) {}

ControllerLink::ControllerLink(const platform::ModbusMap& map, const platform::ModbusEndpoint& address)
    : m_variables(std::make_shared<platform::ModbusVariableService>(map, address.host, address.port)),
      m_startedAt(PlcSimulator::Clock::now()) {}

std::string ControllerLink::description() const {
    return "status words over Modbus TCP from " + m_variables->endpoint() +
           (m_simulator ? " (simulated controller)" : "");
}

void ControllerLink::waitForStatusWords(std::chrono::milliseconds patience) const {
    const auto giveUp = PlcSimulator::Clock::now() + patience;
    while (true) {
        try {
            m_variables->read(currentStateVariable(kLineMaschine));
            m_variables->read(triggerVariable(kLineMaschine));
            return;
        } catch (const platform::Failure& notYet) {
            if (PlcSimulator::Clock::now() >= giveUp)
                throw ControllerSilent("no status words from the controller at " + m_variables->endpoint() +
                                       " within " + std::to_string(patience.count() / 1000) +
                                       " s: " + notYet.description() +
                                       ". Check that the controller runs there and serves the map's "
                                       "registers (ostrel-check plc-sim serves the demo line's)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::unique_ptr<ControllerLink> linkToController(const std::string& plc, std::string mapFile,
                                                 const std::string& assets, ServedPanel panel) {
    if (mapFile.empty()) mapFile = shippedMapFile(assets);
    const platform::ModbusMap map = platform::ModbusMap::load(mapFile);
    if (!plc.empty()) return std::make_unique<ControllerLink>(map, platform::modbusEndpointFrom(plc));
    try {
        return std::make_unique<ControllerLink>(map, panel);
    } catch (const std::invalid_argument& unusable) {
        throw platform::ModbusMapError(mapFile + ": " + unusable.what());
    }
}

int ControllerLink::resolution(int fallback) const {
    try {
        const int16_t served = platform::toInteger(m_variables->read(ostrel::kAufloesungVariable));
        if (served == 800 || served == 1024 || served == 1280) return served;
    } catch (const platform::Failure&) {
        // Not in the map, or not a number: the panel keeps its own.
    }
    return fallback;
}

} // namespace player
