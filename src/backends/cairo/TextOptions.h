#pragma once
// How text is rendered, the same on the window and in snapshots: the screen's resolution and one
// set of font options, so that both give the same text pixels.

#include <pango/pango.h>

namespace platform {

// A pango context for cairo drawing at the given resolution (dots per inch), grey antialiasing,
// slight hinting and hinted metrics.
PangoContext* createTextContext(double dotsPerInch);

} // namespace platform
