/*
 * Copies a viewable window from the X server into a plain vector of 24-bit pixels, row by row, and
 * counts the pixels in which two such copies differ. The comparison works on the copies alone and
 * needs no display.
 */
#include "WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <stdexcept>

namespace benchpeer {

WindowPixels pixelsOf(_XDisplay* display, unsigned long window) {
    XWindowAttributes attributes{};
    // XGetImage on an unmapped window raises an X error, which by default ends the process; this
    // check gives an exception instead.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        throw std::runtime_error("the popup's window is not on the screen");
    WindowPixels shown{attributes.width, attributes.height, {}};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(shown.width),
                              static_cast<unsigned>(shown.height), AllPlanes, ZPixmap);
    if (!image) throw std::runtime_error("the popup's window could not be read back");
    shown.rgb.reserve(static_cast<size_t>(shown.width) * static_cast<size_t>(shown.height));
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x)
            shown.rgb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return shown;
}

long unlikePixels(const WindowPixels& one, const WindowPixels& other) {
    int width = std::min(one.width, other.width);
    int height = std::min(one.height, other.height);
    // The larger area is the base: 10x10 against 10x12, equal where they overlap, gives 120 - 100
    // = 20.
    long all =
        std::max(static_cast<long>(one.width) * one.height, static_cast<long>(other.width) * other.height);
    long alike = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alike += one.rgb[static_cast<size_t>(y * one.width + x)] ==
                     other.rgb[static_cast<size_t>(y * other.width + x)];
    return all - alike;
}

} // namespace benchpeer
