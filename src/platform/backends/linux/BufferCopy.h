#pragma once
// Copies part of a drawn back buffer (a cairo RGB24 image surface) into an X window. The copy goes
// through XPutImage, not a cairo surface on the window: cairo's X surfaces keep caches that hold
// on to the connection beyond its end.

#include "platform/backends/linux/FormGeometry.h"

#include <X11/Xlib.h>
#include <cairo.h>

namespace platform {

// False when the screen's visual cannot show the buffer's pixels (it is no true-colour visual).
bool canShowBuffers(Display* display, int screen);

void copyBufferToWindow(Display* display, int screen, Window window, GC gc, cairo_surface_t* buffer,
                        const PixelRect& rect);

} // namespace platform
