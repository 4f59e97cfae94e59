#pragma once
// A TCP server on 127.0.0.1 that answers Modbus requests however a test tells it to: slowly, never,
// with garbage, with half a reply. One thread accepts and serves the clients one after another.

#include "plant/controller/WakeSignal.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

namespace modbustest {

using Request = std::vector<uint8_t>;
// Writes whatever it likes to `client` for `request`; returns false to close the connection.
using Behaviour = std::function<bool(int client, const Request& request)>;

class RawServer {
  public:
    explicit RawServer(Behaviour behaviour);
    ~RawServer();

    uint16_t port() const { return m_port; }

  private:
    void serve(std::stop_token stop);

    Behaviour m_behaviour;
    int m_listening{-1};
    platform::WakeSignal m_wake;
    uint16_t m_port{0};
    std::jthread m_thread;
};

// A proper reply to a read of holding registers, every register holding `value`.
std::vector<uint8_t> replyTo(const Request& request, uint16_t value);
// A request's transaction header with another function code and body.
std::vector<uint8_t> framed(const Request& request, std::vector<uint8_t> body);
void send(int client, const std::vector<uint8_t>& bytes);

} // namespace modbustest
