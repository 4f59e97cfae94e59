#pragma once
// The demo's packaging line: its stations, and the stops it plays one after another, on both sides
// and at both heights of the screen, so the window shows in all four places. What the line's
// controller publishes at each moment is written here once; the simulated controller serves it and
// the demo host calls the component to it.

#include <cstdint>
#include <vector>

namespace player {

struct Station {
    const char* name[3]; // de, en, ar
    double x, y;         // fractions of the screen
};

const std::vector<Station>& demoStations();

// The machine prefix the line's status words are published under.
inline constexpr const char* kLineMaschine = "2";

struct DemoStop {
    int station;
    int16_t faultNumber;
    int16_t trigger; // the cause that stopped the machine
    int16_t current; // causes active when it stopped
    int16_t later;   // what is still active halfway through the stop
};

const std::vector<DemoStop>& demoStops();

// One stop lasts this long, then the next begins; after the last the line starts over.
inline constexpr int64_t kStopCycle = 7000;
// Within one cycle, from the stop's start: the causes fade halfway, then are gone.
inline constexpr int64_t kEasingAt = 2500;
inline constexpr int64_t kClearedAt = 4500;

// The status words from a moment on.
struct WordChange {
    int64_t at; // milliseconds since the line started
    int16_t current;
    int16_t trigger;
};

// Everything that happens in [from, to), in time order.
std::vector<WordChange> wordChangesBetween(int64_t from, int64_t to);

// Calls visit(start, stop) for each stop cycle that overlaps [from, to), in time order; `stop`
// indexes demoStops().
template <class Visit> void eachCycleBetween(int64_t from, int64_t to, Visit visit) {
    if (to <= from) return;
    const auto stops = static_cast<int64_t>(demoStops().size());
    for (int64_t cycle = from / kStopCycle; cycle <= (to - 1) / kStopCycle; ++cycle)
        visit(cycle * kStopCycle, static_cast<int>(cycle % stops));
}

} // namespace player
