// The requests a set of registers is read with: one per run of neighbours, 125 registers at most.

#include "plant/controller/ReadPlan.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using platform::planReads;
using platform::RegisterRun;

// Feeds planReads lists of register addresses and compares the planned runs as text, each written
// as first+count with a space behind it, so that a whole plan fits in one expected string.
std::vector<uint16_t> from(int first, int count) {
    std::vector<uint16_t> addresses(static_cast<size_t>(count));
    std::iota(addresses.begin(), addresses.end(), static_cast<uint16_t>(first));
    return addresses;
}

std::string shown(const std::vector<RegisterRun>& runs) {
    std::string text;
    for (const RegisterRun& run : runs)
        text += std::to_string(run.first) + "+" + std::to_string(run.count) + " ";
    return text;
}

// Order and duplicates must not matter: 3, 1, 2, 2, 0 becomes 0+4. From 10 on, 126 addresses fill
// 10 to 134 and leave 135+1.
TEST(ReadPlan, NeighboursShareARequestUpTo125Registers) {
    struct Case {
        std::vector<uint16_t> addresses;
        std::string runs;
    } cases[] = {
        {{3, 1, 2, 2, 0}, "0+4 "},
        {{0, 1, 5, 6, 9}, "0+2 5+2 9+1 "},
        {from(10, 125), "10+125 "},
        {from(10, 126), "10+125 135+1 "},
        {from(0, 251), "0+125 125+125 250+1 "},
        {{65534, 65535, 0}, "0+1 65534+2 "},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(planReads(c.addresses)), c.runs);
}

} // namespace
