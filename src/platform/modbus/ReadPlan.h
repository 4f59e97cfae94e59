#pragma once
// The requests that read a set of holding registers: one per run of neighbouring addresses, at most
// as many registers as one Modbus read may ask for.

#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kMostRegistersPerRead = 125;

struct RegisterRun {
    uint16_t first{0};
    int count{0};
};

// `addresses` in any order, repeats allowed.
std::vector<RegisterRun> planReads(std::vector<uint16_t> addresses);

} // namespace platform
