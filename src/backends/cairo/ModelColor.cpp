/*
 * Turns a toolkit colour into 0xRRGGBB, by table for system colours and by swapping red and blue
 * for the others.
 */
#include "backends/cairo/ModelColor.h"

#include <array>

namespace platform {

namespace {

constexpr uint32_t kSystemColorFlag = 0x80000000u;
constexpr uint32_t kButtonFace = 0xC0C0C0;

// The classic scheme by system colour index (COLOR_SCROLLBAR = 0 ... COLOR_INFOBK = 24).
constexpr std::array<uint32_t, 25> kSystemColors = {
    0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000080, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x808080,
    0x000000, 0xC0C0C0, 0xFFFFFF, 0x404040, 0xDFDFDF, 0x000000, 0xFFFFE1,
};

} // namespace

uint32_t screenColor(uint32_t modelColor) {
    if (modelColor & kSystemColorFlag) {
        // Only the low byte counts: 0x8000000F gives entry 15, and 25 or more falls back to the
        // button face.
        uint32_t index = modelColor & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : kButtonFace;
    }
    // 0x00FF8000 has blue FF, green 80 and red 00, so it becomes 0x0080FF.
    uint32_t red = modelColor & 0xFFu;
    uint32_t green = (modelColor >> 8) & 0xFFu;
    uint32_t blue = (modelColor >> 16) & 0xFFu;
    return (red << 16) | (green << 8) | blue;
}

} // namespace platform
