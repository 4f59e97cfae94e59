#pragma once
// Where a message box's prompt and its OK button stand, in the box's pixels, from the size of the
// prompt as it wraps at kLongestLine.

#include "platform/toolkit/FormGeometry.h"

namespace platform {

class MessageBoxLayout {
  public:
    static constexpr int kMargin = 16; // the prompt's top left corner, both ways
    static constexpr int kLongestLine = 440;

    MessageBoxLayout(int textWidth, int textHeight);

    int width() const { return m_width; }
    int height() const { return m_height; }
    PixelRect button() const { return m_button; }
    // Where the button stands in a box of that size.
    static PixelRect buttonOf(int width, int height);

  private:
    int m_width;
    int m_height;
    PixelRect m_button;
};

} // namespace platform
