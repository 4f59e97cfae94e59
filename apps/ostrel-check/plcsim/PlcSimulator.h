#pragma once
// The demo line's controller, simulated: a Modbus TCP server whose holding registers follow the
// line's stops in real time, at the addresses a map gives, and hold the panel's resolution and
// right-to-left switch where the map has them.

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusMap.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace player {

struct WordChange;

// What the simulated controller tells the panel about itself.
struct ServedPanel {
    int resolution{1280};
    bool rightToLeft{false};
};

struct ServedRegister {
    platform::RegisterTable table{platform::RegisterTable::Holding};
    uint16_t address{0};
    platform::RegisterType type{platform::RegisterType::Int16};
    int bit{-1};
    std::string name;
};

class PlcSimulator {
  public:
    using Clock = std::chrono::steady_clock;

    // Serves on address:port (port 0: a free one). std::invalid_argument when the map has no
    // register for a status word; std::runtime_error saying what to change when the address
    // cannot be served.
    // It answers the map's unit alone, whatever `rules` names.
    PlcSimulator(const platform::ModbusMap& map, ServedPanel panel, std::string address = "127.0.0.1",
                 uint16_t port = 0, platform::ModbusServerRules rules = {});
    // Stops playing, then serving.
    ~PlcSimulator();
    PlcSimulator(const PlcSimulator&) = delete;
    PlcSimulator& operator=(const PlcSimulator&) = delete;

    const std::string& address() const { return m_server.address(); }
    int unit() const { return m_server.rules().unit; }
    bool writable() const { return m_server.rules().writable; }
    uint16_t port() const { return m_server.port(); }
    // The moment the line's time 0 stands for.
    Clock::time_point startedAt() const { return m_startedAt; }
    // Every register of the map, holding registers first, in address order.
    std::vector<ServedRegister> registers() const;

  private:
    void play(std::stop_token stop);
    void publish(const WordChange& change);
    void serve(const std::string& name, int value);

    platform::ModbusMap m_map;
    platform::ModbusServer m_server;
    Clock::time_point m_startedAt;
    std::mutex m_waitLock;
    std::condition_variable_any m_wait;
    // Last: it plays into everything above.
    std::jthread m_player;
};

} // namespace player
