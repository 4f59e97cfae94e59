#include "platform/toolkit/Image.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Image::Image(std::string name, int16_t index) : Control("Image", std::move(name), index) {
    registerGeometryProperties();
    registerProperty(
        {"Picture", 0,
         [this] { return m_picture ? Variant(std::shared_ptr<Dispatchable>(m_picture)) : Variant(); },
         [this](const Variant& v) {
             if (v.isEmpty()) return setPicture(nullptr);
             if (v.type() != VariantType::Object) raise(kTypeMismatch);
             auto picture = std::dynamic_pointer_cast<Picture>(v.asObject());
             if (v.asObject() && !picture) raise(kTypeMismatch);
             setPicture(picture);
         }});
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
