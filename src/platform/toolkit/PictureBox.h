#pragma once
// A picture box: a plain panel with a background colour that carries other controls.

#include "platform/toolkit/Control.h"

namespace platform {

class PictureBox : public Control {
  public:
    PictureBox(std::string name, uint32_t backColor);

    // 0x00BBGGRR, or 0x800000nn for system colour nn.
    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);

    bool hasSurface() const override { return true; }

  private:
    uint32_t m_backColor{0x00C0C0C0};
};

} // namespace platform
