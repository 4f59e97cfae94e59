/*
 * Splits a controller's address text into host and port, throwing std::invalid_argument with a
 * usage hint when either part is unusable.
 */
#include "plant/controller/ModbusEndpoint.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace platform {

ModbusEndpoint modbusEndpointFrom(const std::string& text) {
    // The last colon separates the port, so those inside an IPv6 address stay with the host:
    // [::1]:502 gives ::1 and 502.
    const size_t colon = text.rfind(':');
    const std::string usage = "give the controller as HOST:PORT, e.g. 127.0.0.1:1502 (found '" + text + "')";
    if (colon == std::string::npos || colon == 0) throw std::invalid_argument(usage);
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    const std::string_view port = std::string_view(text).substr(colon + 1);
    unsigned value = 0;
    auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), value);
    // Parsing must reach the end of the text, so 502x is refused; 70000 parses but fails the
    // range.
    if (port.empty() || failed != std::errc() || end != port.data() + port.size() || value < 1 ||
        value > 65535)
        throw std::invalid_argument("the port of '" + text + "' must be a number from 1 to 65535; " + usage);
    return {host, static_cast<uint16_t>(value)};
}

} // namespace platform
