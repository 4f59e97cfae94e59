#pragma once
// A Modbus TCP server on libmodbus that serves a block of holding registers and a block of input
// registers from address 0, for tests and for a simulated controller. Its own thread serves every
// client on one poll loop, so that no client, however slow or strange, holds up another; the owner
// writes the registers from any thread.

#include "plant/controller/ModbusMap.h"
#include "plant/controller/WakeSignal.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

typedef struct _modbus modbus_t;
struct _modbus_mapping_t;

namespace platform {

// How the server treats its clients.
struct ModbusServerRules {
    // It answers requests for this unit alone; others get no answer, as from a gateway that has
    // no such device behind it.
    int unit{1};
    // Write function codes (5, 6, 15, 16, 22, 23) get exception 01 (illegal function) unless set.
    bool writable{false};
    // Clients connected at once; one more is closed as soon as it is accepted.
    int maxClients{32};
    // A request must be whole this long after its first byte, or its client is dropped.
    std::chrono::milliseconds requestTimeout{1000};
    // A client that sends nothing for this long is dropped, so that idle ones cannot take every place.
    std::chrono::milliseconds idleTimeout{10000};
};

class ModbusServer {
  public:
    // Listens on address:port (port 0: a free one), an IPv4 or IPv6 address; fails with a
    // std::runtime_error that says what to change.
    explicit ModbusServer(int registers, std::string address = "127.0.0.1", uint16_t port = 0,
                          ModbusServerRules rules = {});
    // Closes every connection and stops listening before it returns.
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    const std::string& address() const { return m_address; }
    uint16_t port() const { return m_port; }
    int registers() const { return m_registers; }
    const ModbusServerRules& rules() const { return m_rules; }

    // A holding register.
    void write(uint16_t address, uint16_t value) { write(RegisterTable::Holding, address, value); }
    uint16_t value(uint16_t address) const { return value(RegisterTable::Holding, address); }
    void write(RegisterTable table, uint16_t address, uint16_t value);
    uint16_t value(RegisterTable table, uint16_t address) const;

  private:
    struct Client;
    void serve(std::stop_token stop);
    // False when the client is to be dropped.
    bool receive(Client& client);
    bool answer(int socket, const uint8_t* request, int length);
    uint16_t& slot(RegisterTable table, uint16_t address) const;

    std::string m_address;
    uint16_t m_port{0};
    int m_registers;
    ModbusServerRules m_rules;
    modbus_t* m_context{nullptr};
    _modbus_mapping_t* m_mapping{nullptr};
    int m_listening{-1};
    WakeSignal m_wake;
    mutable std::mutex m_mappingLock;
    std::jthread m_thread;
};

} // namespace platform
