#pragma once
// The link to a controller as people see it: it goes down (with the reason) and comes back; the
// Modbus service tells each change once, with its time.

#include <chrono>
#include <functional>
#include <string>

namespace platform {

struct ModbusLinkChange {
    bool up{false};       // data flows again; false: the link went down
    std::string endpoint; // "host:port"
    std::string reason;   // why it went down
    std::chrono::system_clock::time_point at;
    std::chrono::system_clock::time_point downSince; // when up: since when it was down
};

// Called on the service's poller thread: it must not wait, nor call the service back.
using ModbusLinkListener = std::function<void(const ModbusLinkChange&)>;

// One line for the kit's log: "2026-12-25T17:20:01.123Z controller 127.0.0.1:1502: controller link
// lost: <reason>", or "... controller link back after 3.2 s (lost at 2026-...Z)".
std::string linkLine(const ModbusLinkChange& change);

} // namespace platform
