#pragma once
// What a backend implements for the toolkit: a window peer per loaded form, the screen's metrics
// and the modal message box (pictures come from a PictureSource). The toolkit's model holds the truth; a peer
// mirrors it on screen and feeds the window system's events back into the model.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Control;
class Form;
class Timer;

// Flags and handles of the window-placement call, as the operating system spells them.
namespace placement {
constexpr intptr_t kTopmost = -1;
constexpr intptr_t kNotTopmost = -2;
constexpr uint32_t kNoSize = 0x0001;
constexpr uint32_t kNoMove = 0x0002;
constexpr uint32_t kNoZOrder = 0x0004;
constexpr uint32_t kNoActivate = 0x0010;
constexpr uint32_t kShowWindow = 0x0040;
} // namespace placement

class WindowPeer {
  public:
    virtual ~WindowPeer() = default; // destroying the peer destroys the on-screen window

    virtual intptr_t handle() const = 0;
    // The model's outer geometry, visibility or border style changed.
    virtual void geometryChanged() = 0;
    virtual void visibilityChanged() = 0;
    // A control's look or place changed: show it anew.
    virtual void controlChanged(Control& control) = 0;
    // A timer's Enabled or Interval changed (or its form was unloaded: it is disabled then).
    virtual void timerChanged(Timer& timer) = 0;
    // The operating system's window-placement call; positions and sizes in pixels.
    // Moves and sizes the window (unless the flags say otherwise), puts it into the topmost band
    // for kTopmost and out of it for kNotTopmost (neither with kNoZOrder), shows it for kShowWindow and
    // leaves activation alone for kNoActivate. A size change reaches the model (and its Resize) before the
    // call returns.
    virtual void setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                              uint32_t flags) = 0;

    virtual bool isTopmost() const = 0;
    virtual bool isActivated() const = 0;
};

class Backend {
  public:
    virtual ~Backend() = default;

    virtual std::unique_ptr<WindowPeer> createWindow(Form& form) = 0;

    // The screen's twips per pixel as a program reads them; may fail when the metrics cannot be read.
    virtual float screenTwipsPerPixelX() = 0;
    virtual float screenTwipsPerPixelY() = 0;
    // The same values as the toolkit itself lays out with; never fails.
    virtual float nativeTwipsPerPixelX() const = 0;
    virtual float nativeTwipsPerPixelY() const = 0;

    // Modal, OK button only, the default title; returns when the operator confirmed it.
    virtual void messageBox(const std::string& prompt) = 0;
};

} // namespace platform
