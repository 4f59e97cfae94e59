/*
 * Sizes a message box around its measured prompt and centres the button along the bottom margin.
 */
#include "backends/cairo/MessageBoxLayout.h"

#include <algorithm>

namespace platform {

namespace {

constexpr int kGap = 16;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMinimumWidth = 200;

} // namespace

// A 300 x 40 prompt gives a box of 332 x 111 with its button at 128, 72. m_button is computed from
// the two members declared before it.
MessageBoxLayout::MessageBoxLayout(int textWidth, int textHeight)
    : m_width(std::max({textWidth + 2 * kMargin, kButtonWidth + 2 * kMargin, kMinimumWidth})),
      m_height(kMargin + textHeight + kGap + kButtonHeight + kMargin), m_button(buttonOf(m_width, m_height)) {
}

PixelRect MessageBoxLayout::buttonOf(int width, int height) {
    return {(width - kButtonWidth) / 2, height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight};
}

} // namespace platform
