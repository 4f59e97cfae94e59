#include "platform/backends/linux/BufferCopy.h"

#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// An 8-bit channel placed under the visual's mask.
unsigned long channel(uint32_t value, unsigned long mask) {
    if (!mask) return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

} // namespace

bool canShowBuffers(Display* display, int screen) {
    Visual* visual = DefaultVisual(display, screen);
    XVisualInfo pattern{};
    pattern.visualid = XVisualIDFromVisual(visual);
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
    bool trueColor = info && count > 0 && info->c_class == TrueColor;
    if (info) XFree(info);
    return trueColor;
}

void copyBufferToWindow(Display* display, int screen, Window window, GC gc, cairo_surface_t* buffer,
                        const PixelRect& rect) {
    if (rect.empty()) return;
    Visual* visual = DefaultVisual(display, screen);
    int depth = DefaultDepth(display, screen);
    auto* data = reinterpret_cast<char*>(cairo_image_surface_get_data(buffer));
    int stride = cairo_image_surface_get_stride(buffer);
    int width = cairo_image_surface_get_width(buffer);
    int height = cairo_image_surface_get_height(buffer);

    if (depth == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
        visual->blue_mask == 0xFF) {
        // The buffer's memory is the visual's pixel format: hand it over as it is.
        XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, data, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 32, stride);
        if (!image) return;
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        XPutImage(display, window, gc, image, rect.x, rect.y, rect.x, rect.y,
                  static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height));
        image->data = nullptr; // cairo's memory
        XDestroyImage(image);
        return;
    }

    // Any other true-colour visual: pixel by pixel into an image of the server's format.
    XImage* image =
        XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                     static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), 32, 0);
    if (!image) return;
    std::vector<char> pixels(static_cast<std::size_t>(image->bytes_per_line) *
                             static_cast<std::size_t>(rect.height));
    image->data = pixels.data();
    for (int y = 0; y < rect.height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(rect.y + y) * stride);
        for (int x = 0; x < rect.width; ++x) {
            uint32_t rgb = row[rect.x + x];
            XPutPixel(image, x, y,
                      channel((rgb >> 16) & 0xFFu, visual->red_mask) |
                          channel((rgb >> 8) & 0xFFu, visual->green_mask) |
                          channel(rgb & 0xFFu, visual->blue_mask));
        }
    }
    XPutImage(display, window, gc, image, 0, 0, rect.x, rect.y, static_cast<unsigned>(rect.width),
              static_cast<unsigned>(rect.height));
    image->data = nullptr;
    XDestroyImage(image);
}

} // namespace platform
