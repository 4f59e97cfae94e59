#pragma once
// Reads the first frame of a GIF file into a platform picture.

#include "platform/toolkit/Picture.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Limits a file must keep; they are checked before anything is allocated for its pixels.
constexpr int kMaxGifSide = 16384;
constexpr std::size_t kMaxGifPixels = 16 * 1024 * 1024; // 64 MiB of 32-bit pixels

// The first frame of the GIF file as pixels 0xAARRGGBB; pixels that the frame leaves uncovered or
// marks transparent are 0x00000000. Fails with 53 when the file cannot be opened and with 481 when
// it is not a GIF that can be read whole and within the limits above.
PictureRef loadGifPicture(const std::string& fileName);

// The same for the bytes of a file already read; the picture carries the file name given.
// Fails with 481 only.
PictureRef loadGifPictureFromMemory(std::span<const uint8_t> bytes, const std::string& fileName);

} // namespace platform
