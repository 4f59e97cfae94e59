#pragma once
// A form: the window and its controls. Touching a control or a window property loads the form;
// members of a subclass do not. Unloading destroys the window and its controls and keeps the form
// object. Writing a size that changes raises Resize before the write returns.
//
// Where the window stands: as on a real screen, at a whole pixel. Writing Left or Top puts the
// window on the nearest pixel (an exact half to the even neighbour, as the platform rounds), and
// reading them gives that pixel back in twips, not the twips written: at 15 twips per pixel,
// Left = 6684 reads 6690, and a write that lands on the pixel where the window stands moves
// nothing. The model holds the pixel; every backend's window only mirrors it, so all of them read
// the same Left and Top. Width and Height keep the twips written; a window rounds them for the
// screen only.

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/Control.h"
#include "platform/toolkit/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Form : public Object {
  public:
    // Border styles of the platform.
    static constexpr int16_t kBorderNone = 0;
    static constexpr int16_t kBorderFixedDialog = 3;

    Form(Backend& backend, std::string className);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // Raises Initialize; the creator calls it once, right after construction.
    void initialize();

    bool isLoaded() const { return m_loaded; }
    // How often the form was loaded so far: a caller that waited (a message box) finds out whether
    // the controls it held are still those of the window that shows.
    uint64_t loadings() const { return m_loadings; }
    // Every property and control access asks first, so asking a loaded form costs no call.
    void load() {
        if (!m_loaded) create();
    }
    void unload();

    // Window properties: each of them loads the form first.
    float left();
    float top();
    float width();
    float height();
    void setLeft(float twips);
    void setTop(float twips);
    void setWidth(float twips);
    void setHeight(float twips);
    bool visible();
    void setVisible(bool value);
    int16_t borderStyle();
    void setBorderStyle(int16_t style);
    intptr_t hWnd();
    // 0x00BBGGRR, or 0x800000nn for system colour nn; does not load the form.
    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);

    // Controls, in creation order; each access loads the form. Failure 340 for an index that the
    // array does not have, 438 for a name that the form does not have.
    Control& control(std::string_view name, int16_t index = Control::kNoIndex);
    template <class T> T& controlAs(std::string_view name, int16_t index = Control::kNoIndex) {
        T* typed = dynamic_cast<T*>(&control(name, index));
        if (!typed) throw Failure::standard(kTypeMismatch);
        return *typed;
    }
    std::vector<Control*> controls();

    // The mouse on the window's own surface.
    MouseHandlers mouse;

    // Pointer input from the window system, at x, y twips from the top left corner of the inside
    // area (the frame lies at negative values and beyond the inside size). The form finds the part
    // under the pointer, keeps the pressed part while a button is held (it gets the moves wherever
    // the pointer goes, as its drag anchor is in its own twips) and raises that part's MouseDown or
    // MouseMove, or its own on its own surface, with X and Y in the part's twips.
    void pointerDown(int16_t button, int16_t shift, float x, float y);
    // `buttons`: those held during the move; a move with none lets the pressed part go.
    void pointerMove(int16_t buttons, int16_t shift, float x, float y);
    // A button was let go; `buttonsHeld` are those still down. With none the pressed part lets go.
    void pointerUp(int16_t buttonsHeld);
    // The same for a caller that names the part under the pointer itself (nullptr: the form's own
    // surface), as a scenario does, instead of asking controlAt.
    void pointerDown(Control* under, int16_t button, int16_t shift, float x, float y);
    void pointerMove(Control* under, int16_t buttons, int16_t shift, float x, float y);
    // The topmost part that shows and takes the pointer at a point of the inside area; nullptr for
    // the form's own surface.
    Control* controlAt(float x, float y);

    // Frame width on each side for the border style, in twips.
    float frameWidthX() const;
    float frameWidthY() const;

    Backend& backend() const { return m_backend; }
    WindowPeer* peer() const { return m_peer.get(); }
    float nativeTwipsPerPixelX() const { return m_backend.nativeTwipsPerPixelX(); }
    float nativeTwipsPerPixelY() const { return m_backend.nativeTwipsPerPixelY(); }

    // The operating system's window-placement call; `window` must be this window's handle.
    void setWindowPos(intptr_t window, intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags);

    // What the placement call does to the model, for backends whose window system does not report
    // it back by itself: moves, sizes (raising Resize) and shows, as the flags say.
    void applyPlacement(int32_t x, int32_t y, int32_t cx, int32_t cy, uint32_t flags);

    // Where the window stands on the screen, in pixels; does not load the form.
    int32_t pixelLeft() const { return m_pixelLeft; }
    int32_t pixelTop() const { return m_pixelTop; }

    // Called by the peer when the window system moved (to a place in pixels), sized, showed or hid
    // the window.
    void systemMoved(int32_t pixelLeft, int32_t pixelTop);
    void systemResized(float width, float height);
    void systemShown(bool visible);

    // Called by the controls.
    void controlChanged(Control& control);
    void timerChanged(Timer& timer);

  protected:
    // The design description: create the controls with their design layout and settings, and set
    // the window's design geometry with setDesignGeometry.
    virtual void createControls() = 0;
    template <class T> T& add(std::unique_ptr<T> control, Control* parent) {
        T& added = *control;
        attach(std::move(control), parent);
        return added;
    }
    void setDesignGeometry(float left, float top, float width, float height, int16_t borderStyle);

    virtual void Form_Initialize() {}
    virtual void Form_Load() {}
    virtual void Form_Resize() {}

  private:
    // Loads the form: its controls, its window and its Load event.
    void create();
    int32_t handleAsLong();
    void raiseMouse(Control* part, bool down, int16_t button, int16_t shift, float x, float y);
    void attach(std::unique_ptr<Control> control, Control* parent);
    void changeSize(float width, float height);
    void moveTo(int32_t pixelLeft, int32_t pixelTop);
    // The pixel nearest to a position in twips; failure 6 where no pixel number holds it.
    int32_t nearestPixelX(float twips) const;
    int32_t nearestPixelY(float twips) const;

    Backend& m_backend;
    std::unique_ptr<WindowPeer> m_peer;
    std::vector<std::unique_ptr<Control>> m_controls;
    // The part pressed while a button is held (nullptr: the form's own surface).
    std::optional<Control*> m_pressed;
    bool m_loaded{false};
    uint64_t m_loadings{0};
    int32_t m_pixelLeft{0};
    int32_t m_pixelTop{0};
    float m_width{0};
    float m_height{0};
    bool m_visible{false};
    int16_t m_borderStyle{2};
    uint32_t m_backColor{0x8000000F};
};

} // namespace platform
