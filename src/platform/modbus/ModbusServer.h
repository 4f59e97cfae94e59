#pragma once
// A Modbus TCP server on libmodbus that serves a block of holding registers from address 0, for
// tests and for a simulated controller. Its own thread answers every client; the owner writes the
// registers from any thread.

#include "platform/modbus/WakeSignal.h"

#include <cstdint>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

typedef struct _modbus modbus_t;
struct _modbus_mapping_t;

namespace platform {

class ModbusServer {
  public:
    // Listens on address:port (port 0: a free one); fails with a message that says what to change.
    explicit ModbusServer(int registers, std::string address = "127.0.0.1", uint16_t port = 0);
    // Closes every connection and stops listening before it returns.
    ~ModbusServer();
    ModbusServer(const ModbusServer&) = delete;
    ModbusServer& operator=(const ModbusServer&) = delete;

    const std::string& address() const { return m_address; }
    uint16_t port() const { return m_port; }
    int registers() const { return m_registers; }

    void write(uint16_t address, uint16_t value);
    uint16_t value(uint16_t address) const;

  private:
    void serve(std::stop_token stop);

    std::string m_address;
    uint16_t m_port{0};
    int m_registers;
    modbus_t* m_context{nullptr};
    _modbus_mapping_t* m_mapping{nullptr};
    int m_listening{-1};
    WakeSignal m_wake;
    mutable std::mutex m_mappingLock;
    std::jthread m_thread;
};

} // namespace platform
