/*
 * Holds a control's font and picks the font a label is drawn with. Of its properties only the size
 * can be set, and a real change of it calls onChanged, through which the owning label hears of it.
 */
#include "platform/controls/FontObject.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cmath>

namespace platform {

FontObject::FontObject(std::string name, float size, bool bold)
    : Object("Font"), m_name(std::move(name)), m_size(size), m_bold(bold) {
    property("Name", &FontObject::name);
    property("Size", &FontObject::size, &FontObject::setSize);
    property("Bold", &FontObject::bold);
    property("Weight", &FontObject::weight);
}

void FontObject::setSize(float points) {
    if (!std::isfinite(points) || points <= 0.0f) throw Failure::standard(kInvalidPropertyValue);
    if (points == m_size) return;
    m_size = points;
    if (onChanged) onChanged();
}

// The digits after the prefix must be one or two, without a leading zero, and make 8 to 18. LSU12
// gives 12 points bold, while LSU08, LSU19 and LSU fall back to ownFont.
FontChoice fontForClass(const std::string& fontClass, const FontObject& ownFont) {
    constexpr std::string_view kPrefix = "LSU";
    std::string_view digits = fontClass;
    if (digits.starts_with(kPrefix)) {
        digits.remove_prefix(kPrefix.size());
        bool plain = (digits.size() == 1 || digits.size() == 2) && digits.front() != '0';
        int points = 0;
        for (char c : digits) {
            plain = plain && c >= '0' && c <= '9';
            points = points * 10 + (c - '0');
        }
        if (plain && points >= 8 && points <= 18)
            return {"Lucida Sans Unicode", static_cast<float>(points), true};
    }
    return {ownFont.name(), ownFont.size(), ownFont.bold()};
}

} // namespace platform
