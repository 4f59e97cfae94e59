/*
 * Decodes the first frame of a GIF into 32-bit pixels the size of the GIF's screen, with alpha in
 * the top byte. giflib pulls the bytes from memory through a callback, and the record loop carries
 * the transparent index from the extensions to the frame that follows them. A giflib error, a size
 * beyond the limits or a colour index outside the table ends in the same invalid-picture failure.
 * The order matters: the screen size is checked before the pixels are allocated, and the image
 * descriptor is read before its rows.
 */
#include "platform/picture/GifLoader.h"

#include "platform/picture/PictureFile.h"
#include "platform/runtime/Failure.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace platform {

namespace {

[[noreturn]] void invalidPicture() {
    throw Failure::standard(kInvalidPicture);
}

void check(int giflibResult) {
    if (giflibResult != GIF_OK) invalidPicture();
}

struct MemorySource {
    std::span<const uint8_t> bytes;
    std::size_t position{0};
};

// Near the end it returns fewer bytes than wanted, which giflib reports as an error, so a
// truncated file fails in check(). A negative count is taken as 0 before the cast, which would
// otherwise make it huge.
int readFromMemory(GifFileType* gif, GifByteType* buffer, int wanted) {
    auto& source = *static_cast<MemorySource*>(gif->UserData);
    const std::size_t left = source.bytes.size() - source.position;
    const std::size_t count = std::min(left, static_cast<std::size_t>(std::max(wanted, 0)));
    std::memcpy(buffer, source.bytes.data() + source.position, count);
    source.position += count;
    return static_cast<int>(count);
}

// The handle closes the GIF on every way out, including the exceptions thrown in the middle of
// decoding.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

void checkScreenSize(const GifFileType& gif) {
    if (gif.SWidth <= 0 || gif.SHeight <= 0 || gif.SWidth > kMaxGifSide || gif.SHeight > kMaxGifSide)
        invalidPicture();
    // The product is taken in size_t, and a picture within both side limits can still have too
    // many pixels.
    if (static_cast<std::size_t>(gif.SWidth) * static_cast<std::size_t>(gif.SHeight) > kMaxGifPixels)
        invalidPicture();
}

// Reads one extension with all its sub-blocks; returns the transparent index a graphics control
// block sets, or the one given when it is some other extension.
int readExtension(GifFileType& gif, int transparentIndex) {
    int code = 0;
    GifByteType* block = nullptr;
    check(DGifGetExtension(&gif, &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block) {
        // block[0] holds the length and the data starts after it. A control block without
        // transparency sets NO_TRANSPARENT_COLOR, which cancels an index from an earlier one.
        GraphicsControlBlock control{};
        check(DGifExtensionToGCB(block[0], block + 1, &control));
        transparentIndex = control.TransparentColor;
    }
    // The remaining sub-blocks must be read up to the terminator, where block becomes null;
    // otherwise the next record would be looked for inside this extension.
    while (block)
        check(DGifGetExtensionNext(&gif, &block));
    return transparentIndex;
}

// The order in which the rows of a frame are stored: top down, or in the four passes of interlacing.
std::vector<int> storedRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(height));
    if (!interlaced) {
        for (int row = 0; row < height; ++row)
            rows.push_back(row);
        return rows;
    }
    // For a height of 10 the passes give rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int row = kStart[pass]; row < height; row += kStep[pass])
            rows.push_back(row);
    return rows;
}

// Red 255, green 128, blue 0 becomes 0xFFFF8000.
uint32_t opaque(const GifColorType& colour) {
    return 0xFF000000u | static_cast<uint32_t>(colour.Red) << 16 | static_cast<uint32_t>(colour.Green) << 8 |
           static_cast<uint32_t>(colour.Blue);
}

void decodeFrame(GifFileType& gif, int transparentIndex, std::vector<uint32_t>& pixels) {
    const GifImageDesc& frame = gif.Image;
    // The frame must lie inside the screen: its rows are written straight into the screen's pixels.
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0 ||
        frame.Left > gif.SWidth - frame.Width || frame.Top > gif.SHeight - frame.Height)
        invalidPicture();
    // A frame's own colour table takes precedence over the one for the whole screen.
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif.SColorMap;
    if (!colours || !colours->Colors || colours->ColorCount <= 0) invalidPicture();

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (int row : storedRowOrder(frame.Height, frame.Interlace)) {
        check(DGifGetLine(&gif, line.data(), frame.Width));
        // On a screen 100 wide, row 2 of a frame at left 10, top 5 starts at (5 + 2) * 100 + 10 =
        // 710.
        const std::size_t start =
            static_cast<std::size_t>(frame.Top + row) * static_cast<std::size_t>(gif.SWidth) +
            static_cast<std::size_t>(frame.Left);
        for (std::size_t x = 0; x < line.size(); ++x) {
            const int index = line[x];
            // This comes before the range check, so a transparent index may lie beyond the colour
            // table. NO_TRANSPARENT_COLOR is negative and matches no pixel.
            if (index == transparentIndex) continue; // stays 0x00000000
            if (index >= colours->ColorCount) invalidPicture();
            pixels[start + x] = opaque(colours->Colors[index]);
        }
    }
}

} // namespace

PictureRef loadGifPicture(const std::string& fileName) {
    const PictureFile file = readPictureFile(fileName);
    return loadGifPictureFromMemory(file.bytes, fileName);
}

PictureRef loadGifPictureFromMemory(std::span<const uint8_t> bytes, const std::string& fileName) {
    if (bytes.empty() || bytes.size() > kMaxPictureFileBytes) invalidPicture();
    // giflib keeps a pointer to this source, so it is declared before the handle and outlives it.
    MemorySource source{bytes};
    int error = 0;
    GifHandle gif(DGifOpen(&source, readFromMemory, &error));
    if (!gif) invalidPicture();
    checkScreenSize(*gif);

    // Pixels start fully transparent, and those outside the frame stay so.
    std::vector<uint32_t> pixels(
        static_cast<std::size_t>(gif->SWidth) * static_cast<std::size_t>(gif->SHeight), 0);
    int transparentIndex = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        check(DGifGetRecordType(gif.get(), &record));
        switch (record) {
        case EXTENSION_RECORD_TYPE:
            transparentIndex = readExtension(*gif, transparentIndex);
            break;
        case IMAGE_DESC_RECORD_TYPE:
            check(DGifGetImageDesc(gif.get()));
            decodeFrame(*gif, transparentIndex, pixels);
            // Returning here leaves later frames of an animation unread.
            return std::make_shared<Picture>(fileName, gif->SWidth, gif->SHeight, std::move(pixels));
        default:
            invalidPicture(); // the trailer before any frame, or a record giflib does not know
        }
    }
}

} // namespace platform
