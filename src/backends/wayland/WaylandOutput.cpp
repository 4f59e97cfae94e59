#include "backends/wayland/WaylandOutput.h"

namespace platform {

namespace {

constexpr double kDotsPerInchAtScaleOne = 96.0;

} // namespace

PixelScale outputTwipsPerPixel(const OutputMetrics& output) {
    // The scale factor is the desktop's choice, as Xft.dpi is on X11. The physical size is not used:
    // compositors report made-up sizes (headless Weston 10 one millimetre per pixel, which would be
    // 25 dots per inch), and Wayland toolkits lay out by the scale alone for that reason.
    int scale = output.scale >= 1 && output.scale <= 10 ? output.scale : 1;
    auto twips = static_cast<float>(1440.0 / (kDotsPerInchAtScaleOne * scale));
    return {twips, twips};
}

} // namespace platform
