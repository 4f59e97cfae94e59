#include "PictureBytes.h"

#include <fstream>
#include <iterator>

Bytes onePixelGif(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
    // Codes of 3 bits, lowest first: clear (4), the index, end (5).
    const auto codes = static_cast<uint16_t>(4 | (index & 3) << 3 | 5 << 6);
    // clang-format off
    return {
        'G', 'I', 'F', '8', '9', 'a', // signature and version
        0x01, 0x00, 0x01, 0x00,       // screen 1 x 1
        0x80,                         // global colour map of 2 entries
        0x00, 0x00,                   // background index, aspect ratio
        red, green, blue,             // 0: the colour
        0x00, 0x00, 0x00,             // 1: black
        0x2C,                         // image descriptor
        0x00, 0x00, 0x00, 0x00,       // left 0, top 0
        0x01, 0x00, 0x01, 0x00,       // width 1, height 1
        0x00,                         // no local colour map
        0x02,                         // LZW minimum code size 2
        0x02,                         // data block of 2 bytes
        static_cast<uint8_t>(codes & 0xFF), static_cast<uint8_t>(codes >> 8), // the three codes
        0x00,                         // end of image data
        0x3B,                         // trailer
    };
    // clang-format on
}

Bytes readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes patched(Bytes bytes, std::size_t offset, std::initializer_list<uint8_t> values) {
    for (uint8_t value : values)
        bytes.at(offset++) = value;
    return bytes;
}
