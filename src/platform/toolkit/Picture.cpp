/*
 * Builds picture objects over constant pixel buffers held by shared pointer, so several pictures
 * can show one buffer without copying it. Each constructor registers the size properties for its
 * own object.
 */
#include "platform/toolkit/Picture.h"

namespace platform {

Picture::Picture(std::string fileName, int width, int height, std::vector<uint32_t> pixels)
    : Picture(std::move(fileName), width, height,
              std::make_shared<const std::vector<uint32_t>>(std::move(pixels))) {}

// A null buffer becomes an empty one, because pixels() dereferences the pointer unchecked.
Picture::Picture(std::string fileName, int width, int height,
                 std::shared_ptr<const std::vector<uint32_t>> pixels)
    : Object("Picture"), m_fileName(std::make_shared<const std::string>(std::move(fileName))), m_width(width),
      m_height(height),
      m_pixels(pixels ? std::move(pixels) : std::make_shared<const std::vector<uint32_t>>()) {
    registerProperties();
}

// The Object base starts afresh instead of being copied: the getters in a copied table would still
// point at `same`.
Picture::Picture(Sharing, const Picture& same)
    : Object("Picture"), m_fileName(same.m_fileName), m_width(same.m_width), m_height(same.m_height),
      m_pixels(same.m_pixels) {
    registerProperties();
}

std::shared_ptr<Picture> Picture::sharing(const Picture& same) {
    return std::make_shared<Picture>(Sharing{}, same);
}

void Picture::registerProperties() {
    reserveProperties(2); // one allocation for the table, not two: a re-show makes sixteen pictures
    property("Width", &Picture::width);
    property("Height", &Picture::height);
}

} // namespace platform
