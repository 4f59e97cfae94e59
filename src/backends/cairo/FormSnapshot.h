#pragma once
// Pictures of a form drawn by the same code as the window, on an image surface: no X server needed.

#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FormPixels {
    int width{0};
    int height{0};
    std::vector<uint32_t> argb; // 0xAARRGGBB, row by row

    uint32_t at(int x, int y) const {
        return argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
};

// The whole window (frame included) at the scale given, or at the toolkit's own scale; with a buffer
// scale, each of those pixels drawn as its square of buffer pixels, as a Wayland window on a dense
// output draws. Loads the form.
FormPixels renderFormPixels(Form& form, PixelScale scale, int bufferScale = 1);
FormPixels renderFormPixels(Form& form);

// Writes the window as a PNG file; fails with a message naming the file when it cannot be written.
void renderFormToPng(Form& form, const std::string& path, float twipsPerPixelX, float twipsPerPixelY);
void renderFormToPng(Form& form, const std::string& path);

} // namespace platform
