#include "platform/toolkit/PictureBox.h"

#include "platform/runtime/Conversions.h"

namespace platform {

PictureBox::PictureBox(std::string name, uint32_t backColor)
    : Control("PictureBox", std::move(name), kNoIndex), m_backColor(backColor) {
    registerGeometryProperties();
    registerProperty({"BackColor", 0, [this] { return Variant(static_cast<int32_t>(m_backColor)); },
                      [this](const Variant& v) { setBackColor(static_cast<uint32_t>(toLong(v))); }});
}

void PictureBox::setBackColor(uint32_t color) {
    if (color == m_backColor) return;
    m_backColor = color;
    changed();
}

} // namespace platform
