#pragma once
// The demo host's own screen: the packaging line as the panel draws it, with the fault arrow at
// the stopped station, and (for frames) the component's window laid over it where it stands.

#include "ostrel-check/DemoController.h"
#include "platform/toolkit/Form.h"

#include <cairo.h>

#include <string>

namespace player {

struct HostScreenState {
    int width{1280};
    int height{1024};
    std::string language{"de"};
    int stoppedStation{-1}; // -1: the line runs
    int arrowX{0};
    int arrowY{0};
    int16_t trigger{0};
    int64_t clock{0};   // milliseconds since the demo started
    std::string notice; // a line the panel shows above its status line while set, e.g. a lost link

    // An Arabic panel lays its screen out from the right.
    bool rightToLeft() const { return language == "ar"; }
};

// Paints the host screen onto cr (origin at the screen's top left corner).
void paintHostScreen(cairo_t* cr, const HostScreenState& state);

// Lays the component's window over the host screen at its place, as the screen shows it.
void paintComponentWindow(cairo_t* cr, platform::Form& window, float twipsPerPixelX, float twipsPerPixelY);

} // namespace player
