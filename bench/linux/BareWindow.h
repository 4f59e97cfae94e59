#pragma once
// The floor the Linux figures are measured against: a bare X11 window of the panel's size, shown
// and drawn once with straight cairo and pango calls, on a connection of its own as a program of
// its own would have it; and that window left idle on a plain poll() loop with a 500 ms timer.
// The least work for the same window: one X11 window, its texts and pictures drawn once straight
// from the scene (no controls, no layout, no picture cache), and when idle one poll() that wakes
// for the timer and does nothing, the tick's only cost when no bit changes.

#include "PanelScene.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace linuxbench {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayClose>;

DisplayHandle openFloorDisplay();

// Created where the panel's window stands, without a title bar, and mapped; the panel drawn once
// it shows.
Window showBareWindow(Display* display, const PanelScene& scene);
void removeBareWindow(Display* display, Window window);

// Handles the window's events and a 500 ms timer that does nothing, for this long.
void idleBareWindow(Display* display, int milliseconds);

std::vector<uint32_t> pixelsOf(Display* display, Window window, int width, int height);

} // namespace linuxbench
