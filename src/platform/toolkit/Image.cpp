#include "platform/toolkit/Image.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Image::Image(std::string name, int16_t index) : Control("Image", std::move(name), index) {
    registerGeometryProperties();
    property("Picture", &Image::picture, &Image::setPicture);
}

void Image::setPicture(PictureRef picture) {
    const bool same = picture == m_picture;
    m_picture = std::move(picture);
    if (m_picture && form()) {
        // Unstretched: each assignment gives the control the picture's own size in the screen's
        // twips, also of the picture it shows already (a picture source hands out one per file).
        setWidth(static_cast<float>(m_picture->width()) * form()->nativeTwipsPerPixelX());
        setHeight(static_cast<float>(m_picture->height()) * form()->nativeTwipsPerPixelY());
    }
    if (!same) changed();
}

} // namespace platform
