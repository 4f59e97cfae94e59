#include "platform/toolkit/Image.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Image::Image(std::string name, int16_t index) : Control("Image", std::move(name), index) {
    registerGeometryProperties();
    property("Picture", &Image::picture, &Image::setPicture);
}

void Image::setPicture(PictureRef picture) {
    if (picture == m_picture) return;
    m_picture = std::move(picture);
    if (m_picture && form()) {
        // Unstretched: the control takes the picture's own size in the screen's twips.
        setWidth(static_cast<float>(m_picture->width()) * form()->nativeTwipsPerPixelX());
        setHeight(static_cast<float>(m_picture->height()) * form()->nativeTwipsPerPixelY());
    }
    changed();
}

} // namespace platform
