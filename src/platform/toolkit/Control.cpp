/*
 * Keeps a control's place, size and visibility, and reports changes to its form. A setter stores
 * the value and calls changed, which goes through the form to the window peer; before attach has
 * set the form, values are only stored. Positions are relative to the parent, so hit testing adds
 * up the chain of parents.
 */
#include "platform/toolkit/Control.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Control::Control(std::string className, std::string name, int16_t index)
    : Object(std::move(className)), m_name(std::move(name)), m_index(index) {
    property("Name", &Control::name);
    property("Index", &Control::arrayIndex);
}

int16_t Control::arrayIndex() const {
    // A control outside an array has no Index property at all.
    if (m_index == kNoIndex) raise(kNotSupported);
    return m_index;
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

// The range check comes first, so a refused width leaves the old one in place and notifies nobody.
void Control::setWidth(float value) {
    if (value < 0) throw Failure::standard(kInvalidPropertyValue);
    if (value == m_width) return;
    m_width = value;
    changed();
}

void Control::setHeight(float value) {
    if (value < 0) throw Failure::standard(kInvalidPropertyValue);
    if (value == m_height) return;
    m_height = value;
    changed();
}

void Control::setVisible(bool value) {
    if (value == m_visible) return;
    m_visible = value;
    changed();
}

// Recurses up to the form: a control at 300 inside a container at 1200 gives 1500.
float Control::clientLeft() const {
    return m_left + (m_parent ? m_parent->clientLeft() : 0.0f);
}
float Control::clientTop() const {
    return m_top + (m_parent ? m_parent->clientTop() : 0.0f);
}

bool Control::showsAt(float x, float y) const {
    for (const Control* c = this; c; c = c->parent()) {
        // The right and bottom edges are excluded: with left 1500 and width 600, x = 2100 is
        // already outside, so adjoining controls never share a point. A control of zero width or
        // height shows nowhere.
        bool inside = x >= c->clientLeft() && x < c->clientLeft() + c->width() && y >= c->clientTop() &&
                      y < c->clientTop() + c->height();
        if (!c->visible() || !inside) return false;
    }
    return true;
}

void Control::mouseDown(int16_t button, int16_t shift, float x, float y) {
    // Calling an empty std::function would throw, so a control without a handler ignores the
    // event.
    if (mouse.onMouseDown) mouse.onMouseDown(button, shift, x, y);
}

void Control::mouseMove(int16_t button, int16_t shift, float x, float y) {
    if (mouse.onMouseMove) mouse.onMouseMove(button, shift, x, y);
}

void Control::registerGeometryProperties() {
    property("Left", &Control::left, &Control::setLeft);
    property("Top", &Control::top, &Control::setTop);
    property("Width", &Control::width, &Control::setWidth);
    property("Height", &Control::height, &Control::setHeight);
    property("Visible", &Control::visible, &Control::setVisible);
}

} // namespace platform
