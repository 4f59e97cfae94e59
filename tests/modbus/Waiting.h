#pragma once
// Waiting on the Modbus service's poller from a test: every wait is bounded, and no sleep stands
// for a speed.

#include "platform/runtime/Failure.h"
#include "platform/services/VariableService.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace modbustest {

using Clock = std::chrono::steady_clock;
inline constexpr auto kGiveUp = std::chrono::seconds(10);

// How long it took until `holds`, or nullopt when it did not within `giveUp`.
inline std::optional<Clock::duration> timeUntil(const std::function<bool()>& holds,
                                                Clock::duration giveUp = kGiveUp) {
    const auto start = Clock::now();
    while (Clock::now() - start < giveUp) {
        if (holds()) return Clock::now() - start;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

// The failure's description, or nullopt when the read gave a value.
inline std::optional<std::string> failureOf(platform::VariableService& service, const std::string& name) {
    try {
        service.read(name);
        return std::nullopt;
    } catch (const platform::Failure& failure) {
        return failure.description();
    }
}

inline bool reads(platform::VariableService& service, const std::string& name,
                  const platform::Variant& value) {
    try {
        return service.read(name) == value;
    } catch (const platform::Failure&) {
        return false;
    }
}

} // namespace modbustest
