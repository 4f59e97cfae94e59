#pragma once
// The simulated machine of the demo: a packaging line whose stations stop one after another, on
// both sides and at both heights of the screen, so the window shows in all four places. It
// publishes the two status words and tells the host when to show, update and close the window.

#include <cstdint>
#include <string>
#include <vector>

namespace player {

struct Station {
    const char* name[3]; // de, en, ar
    double x, y;         // fractions of the screen
};

const std::vector<Station>& demoStations();

struct DemoStop {
    int station;
    int16_t faultNumber;
    int16_t trigger; // the cause that stopped the machine
    int16_t current; // causes active when it stopped
    int16_t later;   // what is still active halfway through the stop
};

const std::vector<DemoStop>& demoStops();

// What the host does at a moment of the demo.
struct HostAction {
    enum Kind { Show, Update, Close } kind;
    int64_t at; // milliseconds since the demo started
    int stop;   // index into demoStops()
};

struct WordChange {
    int64_t at;
    int16_t current;
    int16_t trigger;
};

// One stop lasts this long, then the next begins; after the last the line starts over.
inline constexpr int64_t kStopCycle = 7000;

// Everything that happens in [from, to), in time order.
std::vector<HostAction> hostActionsBetween(int64_t from, int64_t to);
std::vector<WordChange> wordChangesBetween(int64_t from, int64_t to);

// The stop in progress at a moment, or -1 between stops.
int stopAt(int64_t at);

// The arrow's position in screen pixels for a station.
int arrowX(const Station& station, int width);
int arrowY(const Station& station, int height);

} // namespace player
