/*
 * Sets up a panel control with the geometry properties and a BackColor whose setter reports a
 * change only when the colour really differs.
 */
#include "platform/toolkit/PictureBox.h"

#include "platform/runtime/Conversions.h"

namespace platform {

PictureBox::PictureBox(std::string name, uint32_t backColor)
    : Control("PictureBox", std::move(name), kNoIndex), m_backColor(backColor) {
    registerGeometryProperties();
    property("BackColor", &PictureBox::backColor, &PictureBox::setBackColor);
}

void PictureBox::setBackColor(uint32_t color) {
    if (color == m_backColor) return;
    m_backColor = color;
    changed();
}

} // namespace platform
