/*
 * Plays the demo line's stops into Modbus registers in real time. The constructor checks the map,
 * builds the server, writes the panel settings and the words of time 0, and only then starts the
 * thread that sleeps until the next change and publishes it. Values reach the server through
 * serve(), which finds the register by name and fits the value into its word.
 */
#include "ostrel-check/PlcSimulator.h"

#include "display/MGlobal.h"
#include "ostrel-check/DemoLine.h"
#include "ostrel-check/PanelSetup.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace player {

namespace {

// The registers a server for the map needs: from 0 up to its highest address.
int registerCount(const platform::ModbusMap& map) {
    // Addresses count from 0, so a highest address of 5 needs 6 registers. The maximum is taken
    // over both tables together.
    int highest = 0;
    for (const auto& [name, variable] : map.variables())
        highest = std::max(highest, int{variable.address});
    return highest + 1;
}

// Hands its argument back so that the check fits into the constructor's initialiser list and a map
// without the status words throws before the body starts the thread.
const platform::ModbusMap& withStatusWords(const platform::ModbusMap& map) {
    for (const std::string& word : {currentStateVariable(kLineMaschine), triggerVariable(kLineMaschine)})
        if (!map.variables().contains(word))
            throw std::invalid_argument("member 'variables." + word +
                                        "' is missing: the simulated line writes its status words there");
    return map;
}

platform::ModbusServerRules withUnit(platform::ModbusServerRules rules, int unit) {
    rules.unit = unit;
    return rules;
}

// Variables may share a register by bits, so a bit variable changes only its own: with `before`
// 0x0009, bit 3 and value 0 the mask is 0x0008 and the result 0x0001.
uint16_t registerValue(const platform::MappedVariable& variable, uint16_t before, int value) {
    if (variable.bit >= 0) {
        const auto mask = static_cast<uint16_t>(1u << variable.bit);
        return static_cast<uint16_t>(value != 0 ? before | mask : before & ~mask);
    }
    if (variable.type == platform::RegisterType::Bool) return value != 0 ? 1 : 0;
    // Both word types travel as their 16 bits.
    return static_cast<uint16_t>(value);
}

} // namespace

PlcSimulator::PlcSimulator(const platform::ModbusMap& map, ServedPanel panel, std::string address,
                           uint16_t port, platform::ModbusServerRules rules)
    : m_map(withStatusWords(map)),
      m_server(registerCount(map), std::move(address), port, withUnit(rules, map.settings().unit)),
      m_startedAt(Clock::now()) {
    serve(ostrel::kAufloesungVariable, panel.resolution);
    serve(ostrel::kArabischVariable, panel.rightToLeft ? 1 : 0);
    // The range [0, 1) holds just the change at time 0, so the first stop's words, current 12 and
    // trigger 8, are in place before the thread starts.
    for (const WordChange& change : wordChangesBetween(0, 1))
        publish(change);
    m_player = std::jthread([this](std::stop_token stop) { play(stop); });
}

PlcSimulator::~PlcSimulator() {
    // The stop request wakes the thread from its wait. Joining here ends its use of the members
    // while all of them still exist.
    m_player.request_stop();
    m_player.join();
}

std::vector<ServedRegister> PlcSimulator::registers() const {
    std::vector<ServedRegister> served;
    for (const auto& [name, variable] : m_map.variables())
        served.push_back({variable.table, variable.address, variable.type, variable.bit, name});
    std::sort(served.begin(), served.end(), [](const ServedRegister& a, const ServedRegister& b) {
        // Bits of one register end up side by side in rising order, after a variable that takes
        // the whole word, whose bit is negative.
        return std::tie(a.table, a.address, a.bit) < std::tie(b.table, b.address, b.bit);
    });
    return served;
}

void PlcSimulator::play(std::stop_token stop) {
    int64_t played = 1; // time 0 was published on construction
    while (!stop.stop_requested()) {
        // Every cycle holds changes, so the next one lies within a cycle.
        const WordChange next = wordChangesBetween(played, played + kStopCycle).front();
        std::unique_lock lock(m_waitLock);
        // The deadline counts from the start, not from the last change, so delays do not add up.
        // The predicate is constantly false, which sends a spurious wake-up back to waiting.
        if (m_wait.wait_until(lock, stop, m_startedAt + std::chrono::milliseconds(next.at),
                              [] { return false; }))
            break;
        // A stop and a passed deadline both return the predicate's false, so only the token tells
        // them apart.
        if (stop.stop_requested()) break;
        publish(next);
        // The range includes its start, so without the 1 the same change would be found again:
        // after 4500 the search begins at 4501 and finds 7000.
        played = next.at + 1;
    }
}

void PlcSimulator::publish(const WordChange& change) {
    serve(currentStateVariable(kLineMaschine), change.current);
    serve(triggerVariable(kLineMaschine), change.trigger);
}

void PlcSimulator::serve(const std::string& name, int value) {
    auto found = m_map.variables().find(name);
    // The panel settings are optional in the map and are skipped when absent; the status words
    // were checked on construction.
    if (found == m_map.variables().end()) return;
    const platform::MappedVariable& variable = found->second;
    m_server.write(variable.table, variable.address,
                   registerValue(variable, m_server.value(variable.table, variable.address), value));
}

} // namespace player
