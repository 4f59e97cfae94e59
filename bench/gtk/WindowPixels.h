#pragma once
// What a shown window has on the screen, read back from the server through the bench's own
// connection: how the peer's picture is compared with the component's.

#include <cstdint>
#include <vector>

struct _XDisplay;

namespace benchpeer {

struct WindowPixels {
    int width{0};
    int height{0};
    std::vector<uint32_t> rgb;
};

// Fails unless the window is viewable.
WindowPixels pixelsOf(_XDisplay* display, unsigned long window);

// Pixels that differ, over the common area; every pixel of a size that differs counts.
long unlikePixels(const WindowPixels& one, const WindowPixels& other);

} // namespace benchpeer
