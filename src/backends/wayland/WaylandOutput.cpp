/*
 * Turns an output's reported mode and scale into the logical size and the buffer scale that the
 * window works with.
 */
#include "backends/wayland/WaylandOutput.h"

namespace platform {

namespace {

constexpr float kTwipsPerLogicalPixel = 15; // 1440 twips an inch at 96 logical pixels an inch
constexpr int kLargestScale = 10;

} // namespace

PixelScale logicalTwipsPerPixel() {
    return {kTwipsPerLogicalPixel, kTwipsPerLogicalPixel};
}

int bufferScaleOf(const OutputMetrics& output) {
    // A scale of 0 or 11 counts as 1, so the divisions below never meet zero.
    return output.scale >= 1 && output.scale <= kLargestScale ? output.scale : 1;
}

int OutputMetrics::logicalWidth() const {
    return widthPixels / bufferScaleOf(*this);
}

int OutputMetrics::logicalHeight() const {
    return heightPixels / bufferScaleOf(*this);
}

} // namespace platform
