#pragma once
// Whether a broker's port answers at all, asked before the MQTT library dials it: the library's own
// connect waits as long as the kernel retries (two minutes where a firewall drops the packets), this
// one at most `patience`, and gives up at once when the link is told to stop.

#include <chrono>
#include <functional>
#include <string>

namespace platform {

struct BrokerReach {
    bool answered{false};
    std::string address; // the numeric address that answered
    std::string why;     // why none did, in words
};

// `wakeFd` is polled alongside; each time it is readable it is read and `stopping` asked.
BrokerReach reachBroker(const std::string& host, int port, int wakeFd, const std::function<bool()>& stopping,
                        std::chrono::milliseconds patience);

} // namespace platform
