#pragma once
// Where a form and its controls fall in window pixels at a given scale: the one source of pixel
// geometry for every backend's painting, repainting and finding the control under the pointer, so
// the same form has the same pixels everywhere. Each edge is the nearest pixel to its twips; a
// size is the distance between its edges, never rounded on its own.

#include "platform/toolkit/Form.h"

#include <algorithm>
#include <vector>

namespace platform {

struct PixelScale {
    float twipsPerPixelX{15};
    float twipsPerPixelY{15};
};

struct PixelRect {
    int x{0};
    int y{0};
    int width{0};
    int height{0};

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    // Inline: a repaint intersects each control's box with its containers and the repaint.
    PixelRect intersected(const PixelRect& other) const {
        int left = std::max(x, other.x);
        int top = std::max(y, other.y);
        int right = std::min(x + width, other.x + other.width);
        int bottom = std::min(y + height, other.y + other.height);
        if (right <= left || bottom <= top) return {};
        return {left, top, right - left, bottom - top};
    }
    bool operator==(const PixelRect&) const = default;
};

// Twips to whole pixels, nearest, held inside the range the X protocol can carry.
int twipsToPixels(double twips, float twipsPerPixel);

class FormGeometry {
  public:
    FormGeometry(Form& form, PixelScale scale);

    int windowWidth() const { return m_width; }
    int windowHeight() const { return m_height; }
    PixelRect windowRect() const { return {0, 0, m_width, m_height}; }
    // The area inside the frame, where the controls live.
    PixelRect clientRect() const;
    // The control's own box in window pixels, not clipped.
    PixelRect controlRect(const Control& control) const;
    // The same box from the origin of the area inside the frame, for a window system that draws
    // the frame itself and the controls in its client area.
    PixelRect controlRectInClient(const Control& control) const;
    // The part of the control that shows: clipped by its containers and the frame; empty while it
    // or one of its containers is hidden.
    PixelRect visibleRect(const Control& control) const;
    // Picture boxes, labels and images are drawn; timers and the variable server are not on the
    // screen.
    static bool isDrawn(const Control& control) { return control.hasSurface(); }

  private:
    PixelScale m_scale;
    int m_width{0};
    int m_height{0};
    int m_frameX{0};
    int m_frameY{0};
};

} // namespace platform
