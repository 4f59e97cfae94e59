#pragma once
// Where a Modbus TCP controller listens, as a panel's configuration or command line spells it.

#include <cstdint>
#include <string>

namespace platform {

struct ModbusEndpoint {
    std::string host;
    uint16_t port{0};
};

// "HOST:PORT" ("[::1]:PORT" for an IPv6 address); std::invalid_argument says what is wrong.
ModbusEndpoint modbusEndpointFrom(const std::string& text);

} // namespace platform
