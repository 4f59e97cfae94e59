#pragma once
// A control on a form: a name (and an index inside a control array), geometry in twips relative
// to its parent's inside area, and mouse events with X and Y in the control's own twips.

#include "platform/toolkit/Object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class Form;

struct MouseHandlers {
    // Button mask (1 left, 2 right, 4 middle), Shift mask, X and Y in the control's units.
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseDown;
    std::function<void(int16_t button, int16_t shift, float x, float y)> onMouseMove;
};

class Control : public Object {
  public:
    static constexpr int16_t kNoIndex = -1;

    Control(std::string className, std::string name, int16_t index);

    const std::string& name() const { return m_name; }
    int16_t index() const { return m_index; }
    // "Aktuell(3)" for an array element, the plain name otherwise.
    std::string qualifiedName() const;

    Control* parent() const { return m_parent; }
    Form* form() const { return m_form; }

    float left() const { return m_left; }
    float top() const { return m_top; }
    float width() const { return m_width; }
    float height() const { return m_height; }
    void setLeft(float value);
    void setTop(float value);
    void setWidth(float value);
    void setHeight(float value);

    bool visible() const { return m_visible; }
    void setVisible(bool value);

    // Position of the control's top left corner in the form's inside area, in twips.
    float clientLeft() const;
    float clientTop() const;
    // Drawn on the form and taking the pointer there; timers and variable servers are not.
    virtual bool hasSurface() const { return false; }
    // Whether the control shows at a point of the form's inside area: it and its containers are
    // visible and the point lies inside each of them.
    bool showsAt(float x, float y) const;

    MouseHandlers mouse;
    void mouseDown(int16_t button, int16_t shift, float x, float y);
    void mouseMove(int16_t button, int16_t shift, float x, float y);

  protected:
    // Asks the form's window to show the control anew; a setter calls it only when a value changed.
    void changed();
    // Left, Top, Width, Height and Visible by name: registered by every control that has a place.
    void registerGeometryProperties();

  private:
    friend class Form;
    void attach(Form* form, Control* parent);
    int16_t arrayIndex() const;

    std::string m_name;
    int16_t m_index{kNoIndex};
    Form* m_form{nullptr};
    Control* m_parent{nullptr};
    float m_left{0};
    float m_top{0};
    float m_width{0};
    float m_height{0};
    bool m_visible{true};
};

} // namespace platform
