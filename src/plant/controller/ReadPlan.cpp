/*
 * Sorts the addresses, drops repeats, then grows the last run or starts a new one: 7, 5, 6, 5, 9
 * become the runs 5 to 7 and 9 alone.
 */
#include "plant/controller/ReadPlan.h"

#include <algorithm>

namespace platform {

std::vector<RegisterRun> planReads(std::vector<uint16_t> addresses, RegisterTable table) {
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    std::vector<RegisterRun> runs;
    for (uint16_t address : addresses) {
        // The sum is an int, so it does not wrap at 65535; a full run also ends here.
        bool extends = !runs.empty() && runs.back().first + runs.back().count == address &&
                       runs.back().count < kMostRegistersPerRead;
        if (extends)
            ++runs.back().count;
        else
            runs.push_back({address, 1, table});
    }
    return runs;
}

} // namespace platform
