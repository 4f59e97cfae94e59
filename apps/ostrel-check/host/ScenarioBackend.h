#pragma once
// What the scenario player needs of a backend besides the toolkit's Backend: its clock, the way
// the window system delivers timer ticks and size changes, and what it recorded. The headless
// backend answers all of it in-process; a windowing backend routes the same requests through its
// window system. Pointer input goes to the form's own entry, on every backend the same.

#include "platform/toolkit/Backend.h"
#include "platform/toolkit/PictureSource.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
class Control;
class Form;
class Timer;
} // namespace platform

namespace player {

enum class MouseEvent { Down, Move };

// A request that this backend cannot carry out (the reason says which and why).
class BackendUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScenarioBackend {
  public:
    virtual ~ScenarioBackend() = default;

    virtual const char* name() const = 0;
    virtual platform::Backend& backend() = 0;
    // The pictures the component loads, with the rehearsal's counts and faults.
    virtual platform::PictureSource& pictures() = 0;

    // The screen's twips per pixel.
    virtual void setTwipsPerPixel(float x, float y) = 0;
    // The folder below which "picture:NAME" faults name their pictures.
    virtual void setPictureFolder(const std::string& folder) = 0;

    // Lets virtual time pass; every tick that falls due is delivered.
    virtual void advance(int64_t milliseconds) = 0;
    // One tick of an enabled timer on a loaded form.
    void tick(platform::Timer& timer);
    // A mouse event at x, y in the control's units (control null: the window's own surface). The
    // scenario names the part under the pointer; the form presses, holds and raises as for any
    // pointer, and the window system catches up.
    void mouse(platform::Form& form, platform::Control* control, MouseEvent event, int16_t button,
               int16_t shift, float x, float y);
    // Lets the window system catch up with what the last input changed (paints, moves), as its
    // event loop does right after delivering it; nothing to do without a window system.
    virtual void settle() {}
    // The window system tries to give the loaded form this outer size, in twips.
    virtual void resize(platform::Form& form, float width, float height) = 0;

    // Message box texts shown since the start, oldest first.
    virtual const std::vector<std::string>& messages() const = 0;
    // Pictures asked of the loader since the start, successful or not.
    virtual long pictureLoads() const = 0;

    // Writes a PNG picture of the window as it would be on screen (form null: no window is loaded);
    // BackendUnavailable where this build cannot draw it.
    virtual void snapshot(platform::Form* form, const std::string& path);
};

} // namespace player
