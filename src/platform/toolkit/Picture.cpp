/*
 * Sets up a picture object over a pixel buffer that several pictures can share, and publishes its
 * size as properties by name.
 */
#include "platform/toolkit/Picture.h"

namespace platform {

Picture::Picture(std::string fileName, int width, int height, std::vector<uint32_t> pixels)
    : Picture(std::move(fileName), width, height,
              std::make_shared<const std::vector<uint32_t>>(std::move(pixels))) {}

// A null buffer is replaced by an empty one, so pixels() has something to dereference.
Picture::Picture(std::string fileName, int width, int height,
                 std::shared_ptr<const std::vector<uint32_t>> pixels)
    : Object("Picture"), m_fileName(std::make_shared<const std::string>(std::move(fileName))), m_width(width),
      m_height(height),
      m_pixels(pixels ? std::move(pixels) : std::make_shared<const std::vector<uint32_t>>()) {
    registerProperties();
}

void Picture::registerProperties() {
    // Raise this count when adding a property.
    reserveProperties(2);
    property("Width", &Picture::width);
    property("Height", &Picture::height);
}

} // namespace platform
