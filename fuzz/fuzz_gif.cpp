// The GIF decoder on fuzzed bytes: it gives a picture within the limits or fails with 481 (Invalid
// picture), and never reads or writes out of bounds (the sanitizers watch that).

#include "platform/picture/GifLoader.h"
#include "platform/runtime/Failure.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const platform::PictureRef picture =
            platform::loadGifPictureFromMemory(std::span<const uint8_t>(data, size), "fuzzed.gif");
        const bool withinLimits = picture && picture->width() > 0 && picture->height() > 0 &&
                                  picture->width() <= platform::kMaxGifSide &&
                                  picture->height() <= platform::kMaxGifSide &&
                                  picture->pixels().size() == static_cast<size_t>(picture->width()) *
                                                                  static_cast<size_t>(picture->height());
        if (!withinLimits) {
            std::fprintf(stderr, "a picture outside the limits\n");
            std::abort();
        }
    } catch (const platform::Failure& failure) {
        if (failure.number() != platform::kInvalidPicture) {
            std::fprintf(stderr, "failed with %d instead of 481\n", failure.number());
            std::abort();
        }
    }
    return 0;
}
