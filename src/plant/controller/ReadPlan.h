#pragma once
// The requests that read a set of holding registers: one per run of neighbouring addresses, at most
// as many registers as one Modbus read may ask for.

#include <cstdint>
#include <vector>

namespace platform {

inline constexpr int kMostRegistersPerRead = 125;

// Holding registers are read with function 3, input registers with function 4.
enum class RegisterTable { Holding, Input };

struct RegisterRun {
    uint16_t first{0};
    int count{0};
    RegisterTable table{RegisterTable::Holding};
};

// `addresses` in any order, repeats allowed, all of `table`.
std::vector<RegisterRun> planReads(std::vector<uint16_t> addresses,
                                   RegisterTable table = RegisterTable::Holding);

} // namespace platform
