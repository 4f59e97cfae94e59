#pragma once
// What a Wayland output tells of itself, and the twips per pixel the window lays out with: the
// output's scale factor stands where X11's Xft.dpi does, 96 dots per inch for each step of scale.
// Its size in pixels places message boxes; its size in millimetres is kept but not trusted.

#include "platform/toolkit/FormGeometry.h"

namespace platform {

struct OutputMetrics {
    int scale{1};
    int widthPixels{0};
    int heightPixels{0};
    int widthMillimetres{0};
    int heightMillimetres{0};
};

// An output that reports no scale (or an absurd one) counts as scale 1.
PixelScale outputTwipsPerPixel(const OutputMetrics& output);

} // namespace platform
