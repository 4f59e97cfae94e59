/*
 * Turns the twips of a form and its controls into window pixels. The constructor takes the window
 * size and frame once, so an instance does not follow a later resize; controlRect shifts a control
 * by that frame, and the other control boxes are derived from it.
 */
#include "platform/toolkit/FormGeometry.h"

#include <algorithm>
#include <cmath>

namespace platform {

int twipsToPixels(double twips, float twipsPerPixel) {
    // In the default rounding mode ties go to the even pixel: at 15 twips per pixel, 22.5 and 37.5
    // twips both give 2. The limits are applied before the cast, which is undefined for a double
    // outside int's range.
    double pixels = std::nearbyint(twips / static_cast<double>(twipsPerPixel));
    if (!(pixels > -32768.0)) return -32768; // NaN lands here too
    if (pixels > 32767.0) return 32767;
    return static_cast<int>(pixels);
}

FormGeometry::FormGeometry(Form& form, PixelScale scale) : m_scale(scale) {
    m_width = std::max(1, twipsToPixels(form.width(), scale.twipsPerPixelX));
    m_height = std::max(1, twipsToPixels(form.height(), scale.twipsPerPixelY));
    // The frame is a number of pixels whatever the scale, so take it in the toolkit's own units.
    m_frameX = twipsToPixels(form.frameWidthX(), form.nativeTwipsPerPixelX());
    m_frameY = twipsToPixels(form.frameWidthY(), form.nativeTwipsPerPixelY());
}

PixelRect FormGeometry::clientRect() const {
    // A frame that takes up more than the window leaves a size of 0, not a negative one.
    return {m_frameX, m_frameY, std::max(0, m_width - 2 * m_frameX), std::max(0, m_height - 2 * m_frameY)};
}

PixelRect FormGeometry::controlRect(const Control& control) const {
    double left = control.clientLeft();
    double top = control.clientTop();
    int x0 = twipsToPixels(left, m_scale.twipsPerPixelX);
    int y0 = twipsToPixels(top, m_scale.twipsPerPixelY);
    // At 15 twips per pixel, left 20 and width 20 give edges 1 and 3, so 2 pixels, though 20 twips
    // alone would round to 1.
    int x1 = twipsToPixels(left + control.width(), m_scale.twipsPerPixelX);
    int y1 = twipsToPixels(top + control.height(), m_scale.twipsPerPixelY);
    return {m_frameX + x0, m_frameY + y0, x1 - x0, y1 - y0};
}

PixelRect FormGeometry::controlRectInClient(const Control& control) const {
    PixelRect box = controlRect(control);
    return {box.x - m_frameX, box.y - m_frameY, box.width, box.height};
}

PixelRect FormGeometry::visibleRect(const Control& control) const {
    if (!control.visible()) return {};
    PixelRect rect = controlRect(control).intersected(clientRect());
    for (const Control* container = control.parent(); container; container = container->parent()) {
        if (!container->visible()) return {};
        rect = rect.intersected(controlRect(*container));
    }
    return rect;
}

} // namespace platform
