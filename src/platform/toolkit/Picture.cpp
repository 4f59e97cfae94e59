#include "platform/toolkit/Picture.h"

namespace platform {

Picture::Picture(std::string fileName, int width, int height, std::vector<uint32_t> pixels)
    : Object("Picture"), m_fileName(std::move(fileName)), m_width(width), m_height(height),
      m_pixels(std::move(pixels)) {
    registerProperty({ "Width", 0, [this] { return Variant(static_cast<int32_t>(m_width)); }, {} });
    registerProperty({ "Height", 0, [this] { return Variant(static_cast<int32_t>(m_height)); }, {} });
}

} // namespace platform
