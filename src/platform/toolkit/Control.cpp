#include "platform/toolkit/Control.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Control::Control(std::string className, std::string name, int16_t index)
    : Object(std::move(className)), m_name(std::move(name)), m_index(index) {
    registerProperty({"Name", 0, [this] { return Variant(m_name); }, {}});
    registerProperty({"Index",
                      0,
                      [this] {
                          if (m_index == kNoIndex) raise(kNotSupported);
                          return Variant(m_index);
                      },
                      {}});
}

std::string Control::qualifiedName() const {
    if (m_index == kNoIndex) return m_name;
    return m_name + "(" + std::to_string(m_index) + ")";
}

void Control::attach(Form* form, Control* parent) {
    m_form = form;
    m_parent = parent;
}

void Control::changed() {
    if (m_form) m_form->controlChanged(*this);
}

void Control::setLeft(float value) {
    if (value == m_left) return;
    m_left = value;
    changed();
}

void Control::setTop(float value) {
    if (value == m_top) return;
    m_top = value;
    changed();
}

void Control::setWidth(float value) {
    if (value < 0) throw Failure(380, "Invalid property value");
    if (value == m_width) return;
    m_width = value;
    changed();
}

void Control::setHeight(float value) {
    if (value < 0) throw Failure(380, "Invalid property value");
    if (value == m_height) return;
    m_height = value;
    changed();
}

void Control::setVisible(bool value) {
    if (value == m_visible) return;
    m_visible = value;
    changed();
}

float Control::clientLeft() const {
    return m_left + (m_parent ? m_parent->clientLeft() : 0.0f);
}
float Control::clientTop() const {
    return m_top + (m_parent ? m_parent->clientTop() : 0.0f);
}

void Control::mouseDown(int16_t button, int16_t shift, float x, float y) {
    if (mouse.onMouseDown) mouse.onMouseDown(button, shift, x, y);
}

void Control::mouseMove(int16_t button, int16_t shift, float x, float y) {
    if (mouse.onMouseMove) mouse.onMouseMove(button, shift, x, y);
}

void Control::registerGeometryProperties() {
    Control* c = this;
    auto add = [this](Property p) { registerProperty(std::move(p)); };
    add({"Left", 0, [c] { return Variant(c->left()); }, [c](const Variant& v) { c->setLeft(toSingle(v)); }});
    add({"Top", 0, [c] { return Variant(c->top()); }, [c](const Variant& v) { c->setTop(toSingle(v)); }});
    add({"Width", 0, [c] { return Variant(c->width()); },
         [c](const Variant& v) { c->setWidth(toSingle(v)); }});
    add({"Height", 0, [c] { return Variant(c->height()); },
         [c](const Variant& v) { c->setHeight(toSingle(v)); }});
    add({"Visible", 0, [c] { return Variant(c->visible()); },
         [c](const Variant& v) { c->setVisible(toBoolean(v)); }});
}

} // namespace platform
