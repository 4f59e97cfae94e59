#pragma once
// The demo host's side of a stop: when it shows, updates and closes the window for the stops the
// line plays, and where the fault arrow points.

#include "ostrel-check/DemoLine.h"

#include <cstdint>
#include <vector>

namespace player {

// What the host does at a moment of the demo.
struct HostAction {
    enum Kind { Show, Update, Close } kind;
    int64_t at; // milliseconds since the demo started
    int stop;   // index into demoStops()
};

// Everything that happens in [from, to), in time order.
std::vector<HostAction> hostActionsBetween(int64_t from, int64_t to);

// The arrow's position in screen pixels for a station; a right-to-left screen is laid out mirrored.
int arrowX(const Station& station, int width, bool rightToLeft);
int arrowY(const Station& station, int height);

} // namespace player
