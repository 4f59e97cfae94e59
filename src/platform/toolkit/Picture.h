#pragma once
// A loaded picture: its size in pixels and its pixels, 0xAARRGGBB, row by row.

#include "platform/toolkit/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Picture : public Object {
  public:
    Picture(std::string fileName, int width, int height, std::vector<uint32_t> pixels);
    // A picture object of its own over pixels that another one shows too; they never change.
    Picture(std::string fileName, int width, int height, std::shared_ptr<const std::vector<uint32_t>> pixels);

    const std::string& fileName() const { return *m_fileName; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return *m_pixels; }
    const std::shared_ptr<const std::vector<uint32_t>>& sharedPixels() const { return m_pixels; }

  private:
    void registerProperties();

    std::shared_ptr<const std::string> m_fileName;
    int m_width{0};
    int m_height{0};
    std::shared_ptr<const std::vector<uint32_t>> m_pixels;
};

using PictureRef = std::shared_ptr<Picture>;

} // namespace platform
