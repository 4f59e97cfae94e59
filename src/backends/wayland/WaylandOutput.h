#pragma once
// What a Wayland output tells of itself, and what the window makes of it. The window computes in
// the host's pixels, the compositor's logical (surface) pixels: 15 twips each at every output
// scale, so the host's arrow and the window stand in one coordinate space. The output's scale only
// sets how many buffer pixels a logical pixel is drawn with. Its size in millimetres is kept but
// not trusted.

#include "platform/toolkit/FormGeometry.h"

namespace platform {

struct OutputMetrics {
    int scale{1};
    int widthPixels{0};
    int heightPixels{0};
    int widthMillimetres{0};
    int heightMillimetres{0};

    // The output's size in logical pixels, the host's: its mode divided by its scale.
    int logicalWidth() const;
    int logicalHeight() const;
};

// Twips per logical pixel: 96 dots per inch, whatever the output's scale.
PixelScale logicalTwipsPerPixel();

// The buffer scale the window draws with: the output's scale, which a compositor with a fractional
// scale reports as the next whole one; an output that reports none (or an absurd one) has 1.
int bufferScaleOf(const OutputMetrics& output);

} // namespace platform
