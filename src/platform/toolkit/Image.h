#pragma once
// An image control: shows its Picture unstretched and takes the picture's size, keeping its top
// left corner.

#include "platform/toolkit/Control.h"
#include "platform/toolkit/Picture.h"

namespace platform {

class Image : public Control {
  public:
    Image(std::string name, int16_t index);

    const PictureRef& picture() const { return m_picture; }
    // None clears the picture and keeps the control's size.
    void setPicture(PictureRef picture);

    bool hasSurface() const override { return true; }

  private:
    PictureRef m_picture;
};

} // namespace platform
