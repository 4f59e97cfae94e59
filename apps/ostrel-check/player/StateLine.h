#pragma once
// The state line of a scenario: the window, its members, the scale state, the timer, every
// control, the reports and messages so far and the counters, as one JSON object in fixed key order.

#include "component/LoadedLibrary.h"
#include "ostrel-check/PlayerHost.h"

#include <string>

namespace player {

// Reads the window without loading it: an unloaded window stays unloaded.
std::string stateLine(ostrel::LoadedLibrary& library, PlayerHost& host);

} // namespace player
