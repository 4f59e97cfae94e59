#pragma once
// Under Xwayland, the Wayland compositor is the window manager, and a kiosk compositor shows a
// managed X11 window nowhere (Weston's kiosk shell) or at the origin (cage), whatever it asks for.
// Only an override-redirect window stands exactly where the program puts it, above the others
// when mapped, never given the focus; the program moves it itself. On a plain X server nothing
// changes: the window manager keeps managing the window.

#include <X11/Xlib.h>

namespace platform {

// Whether the X server is Xwayland (its RandR outputs are named XWAYLAND<n>).
bool runsUnderXwayland(Display* display);

// For XCreateWindow: under Xwayland, sets override_redirect in attributes and gives the mask bit
// to add (0 elsewhere). From the start: Weston's window manager takes a window for managed by
// what it was created as, and never shows one made override-redirect later.
unsigned long holdPlaceUnderXwayland(Display* display, XSetWindowAttributes& attributes);

} // namespace platform
