#pragma once
// A control's font: name, size in points (may be fractional), weight and style.

#include "platform/toolkit/Object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class FontObject : public Object {
  public:
    FontObject(std::string name, float size, bool bold);

    const std::string& name() const { return m_name; }
    float size() const { return m_size; }
    void setSize(float points);
    bool bold() const { return m_bold; }
    // The platform's weights: 700 for bold, 400 for normal.
    int16_t weight() const { return m_bold ? kBoldWeight : kNormalWeight; }

    static constexpr int16_t kNormalWeight = 400;
    static constexpr int16_t kBoldWeight = 700;

    std::function<void()> onChanged;

  private:
    std::string m_name;
    float m_size{8.25f};
    bool m_bold{false};
};

// What a kit font class stands for: LSU8 ... LSU18 are "Lucida Sans Unicode", bold, at that size.
struct FontChoice {
    std::string family;
    float points{8};
    bool bold{true};
};
// The class's font, or the control's own font where the class is not one the kit defines.
FontChoice fontForClass(const std::string& fontClass, const FontObject& ownFont);

} // namespace platform
