#pragma once
// A host configured as a panel is: its resolution, its right-to-left switch and its language texts.

#include "ostrel-check/PanelOptions.h"
#include "ostrel-check/PlayerHost.h"

#include <string>

namespace player {

void configurePanel(PlayerHost& host, const PanelOptions& panel);

// The status word variables of a machine prefix.
std::string currentStateVariable(const std::string& maschine);
std::string triggerVariable(const std::string& maschine);

} // namespace player
