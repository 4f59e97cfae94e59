#pragma once
// The Pareto chart of a journal: bars of downtime by first cause, the largest first, and the
// cumulative share as a line; drawn with cairo and pango into a PNG file.

#include "plant/journal/JournalReader.h"

#include <string>
#include <vector>

namespace player {

struct ParetoTitle {
    std::string range; // "2026-12-25T17:00 to ..." or "all stops"
    int stops{0};
    int64_t downtime{0}; // milliseconds
};

// The downtime axis' labels, from 0 up, for a largest bar of `largest` milliseconds.
std::vector<std::string> paretoAxisLabels(double largest);

// Empty on success, else what went wrong.
std::string writeParetoChart(const std::string& file, const std::vector<platform::CauseFigures>& causes,
                             const ParetoTitle& title);

} // namespace player
