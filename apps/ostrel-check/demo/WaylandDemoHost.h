#pragma once
// The demo host on a Wayland compositor: the panel's screen a full-screen xdg-shell top-level in
// the panel's size, the component's window its subsurface. The key l switches the language,
// --record writes what the screen shows, and when the compositor ends the connection the demo
// ends cleanly.

#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/HostJournal.h"
#include "ostrel-check/PanelOptions.h"

#include <iosfwd>
#include <string>

namespace player {

struct WaylandDemoOptions {
    PanelOptions panel;
    long seconds{28};
    std::string record; // FILE.gif; empty: no recording
    bool languageCycle{false};
    bool systemLog{false};
};

// Fails (std::exception) when no compositor can be reached, before anything is shown. The host's
// reads and calls go into `journal` where it is on.
int runDemoOnWayland(const WaylandDemoOptions& options, const ControllerLink& controller,
                     HostJournal& journal, std::ostream& out, std::ostream& err);

} // namespace player
