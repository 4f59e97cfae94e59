#pragma once
// Pixels as cairo's ARGB32 image surfaces hold them: one native-endian 32-bit word a pixel, alpha in
// the top byte (ignored: frames are opaque), rows `stride` bytes apart.

namespace player {

struct Argb32Frame {
    const unsigned char* data{nullptr};
    int width{0};
    int height{0};
    int stride{0};
};

} // namespace player
