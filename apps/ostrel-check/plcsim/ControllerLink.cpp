/*
 * Connects the panel to a controller over Modbus TCP, either one reached at a given address or a
 * simulator started in this process. linkToController loads the map, refuses it if something the
 * panel needs is missing, and then picks one of the two constructors. Afterwards the caller can
 * wait for the first status words, collect start notes and choose where link changes are told. A
 * mutex guards those sinks, which tellLinkChanges sets and told uses.
 */
#include "ostrel-check/ControllerLink.h"

#include "display/MGlobal.h"
#include "ostrel-check/DemoLine.h"
#include "ostrel-check/PanelSetup.h"
#include "ostrel-check/PlcCheck.h"
#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <filesystem>
#include <ostream>
#include <syslog.h>
#include <thread>

namespace player {

std::string shippedMapFile(const std::string& assetsFolder) {
    return (std::filesystem::path(assetsFolder) / "plc" / "packaging-line.json").string();
}

// The simulator has to be there before the variable service, which connects to its address and
// port. The callback holds this, so the link must stay at one place in memory; linkToController
// hands it out behind a unique_ptr.
ControllerLink::ControllerLink(const platform::ModbusMap& map, ServedPanel panel)
    : m_map(map), m_simulator(std::make_unique<PlcSimulator>(map, panel)),
      m_variables(std::make_shared<platform::ModbusVariableService>(
          map, m_simulator->address(), m_simulator->port(),
          [this](const platform::ModbusLinkChange& change) { told(change); })),
      m_startedAt(m_simulator->startedAt()) {}

// Without a simulator m_simulator stays null, which description uses to tell the two kinds apart,
// and the start time is taken from the clock here.
ControllerLink::ControllerLink(const platform::ModbusMap& map, const platform::ModbusEndpoint& address)
    : m_map(map), m_variables(std::make_shared<platform::ModbusVariableService>(
                      map, address.host, address.port,
                      [this](const platform::ModbusLinkChange& change) { told(change); })),
      m_startedAt(PlcSimulator::Clock::now()) {}

std::string ControllerLink::description() const {
    return "status words over Modbus TCP from " + m_variables->endpoint() +
           (m_simulator ? " (simulated controller)" : "");
}

// Polls until both words can be read in the same round; their values do not matter here. The
// deadline is checked only after a failed round, so there is at least one attempt even with no
// patience, and the last failure ends up in the message.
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

// Collects remarks that need not stop the start. A resolution that cannot be read becomes a note
// as well, and a map without that variable is not asked for it.
std::vector<std::string> ControllerLink::startNotes() const {
    std::vector<std::string> notes = checkMapAgainstPanel(m_map, kLineMaschine).notes;
    if (m_map.variables().contains(ostrel::kAufloesungVariable)) {
        try {
            const int32_t served = platform::toLong(m_variables->read(ostrel::kAufloesungVariable));
            if (served != 800 && served != 1024 && served != 1280)
                notes.push_back("the controller's '" + std::string(ostrel::kAufloesungVariable) + "' is " +
                                std::to_string(served) +
                                ", not a resolution the panel knows (800, 1024, 1280); the window keeps "
                                "its design size instead");
        } catch (const platform::Failure& failure) {
            notes.push_back(failure.description());
        }
    }
    return notes;
}

void ControllerLink::tellLinkChanges(platform::ReportSinks sinks) {
    std::lock_guard lock(m_sinksLock);
    m_sinks = sinks;
}

void ControllerLink::told(const platform::ModbusLinkChange& change) {
    // Built before the lock is taken, so that the lock covers just the use of the sinks.
    const std::string line = platform::linkLine(change);
    std::lock_guard lock(m_sinksLock);
    if (m_sinks.line) *m_sinks.line << line + "\n" << std::flush;
    // The text goes in through "%s", so a percent sign in it is not taken for a format. A restored
    // link is logged as a notice, a lost one as a warning.
    if (m_sinks.systemLog) syslog(LOG_USER | (change.up ? LOG_NOTICE : LOG_WARNING), "%s", line.c_str());
}

std::unique_ptr<ControllerLink> linkToController(const std::string& plc, std::string mapFile,
                                                 const std::string& assets, ServedPanel panel) {
    if (mapFile.empty()) mapFile = shippedMapFile(assets);
    const platform::ModbusMap map = platform::ModbusMap::load(mapFile);
    // Missing entries are fatal whichever controller is used. Notes alone do not throw here;
    // startNotes runs the same check again and returns them.
    const MapFindings findings = checkMapAgainstPanel(map, kLineMaschine);
    if (!findings.missing.empty()) {
        std::string problems;
        for (const std::string& missing : findings.missing)
            problems += "; " + missing;
        for (const std::string& note : findings.notes)
            problems += "; " + note;
        // Each problem was added with "; " in front, and substr(1) drops the first semicolon but
        // keeps its space: "; a; b" after the file name reads "file: a; b".
        throw platform::ModbusMapError(mapFile + ":" + problems.substr(1));
    }
    // An address given in plc wins, and panel is then not used; an empty one starts the simulator.
    if (!plc.empty()) return std::make_unique<ControllerLink>(map, platform::modbusEndpointFrom(plc));
    try {
        return std::make_unique<ControllerLink>(map, panel);
    } catch (const std::invalid_argument& unusable) {
        // Rethrown with the map file's name, so the caller handles a map the simulator cannot
        // serve like any other map error.
        throw platform::ModbusMapError(mapFile + ": " + unusable.what());
    }
}

} // namespace player
