#pragma once
// What a window must draw anew of its form, in window pixels, and where each control was last
// drawn, so that a change repaints its old place too.

#include "backends/cairo/CairoHandles.h"
#include "platform/toolkit/FormGeometry.h"

#include <map>
#include <vector>

namespace platform {

class Control;
class Form;

class RepaintRegion {
  public:
    RepaintRegion();

    // The window's new size: everything is drawn anew and every control's place noted again.
    void resize(int width, int height);
    void invalidate(const PixelRect& rect);
    void invalidateAll();
    // The control's old and new place, and those of what it carries, which move and hide with it.
    void controlChanged(Form& form, const Control& control, PixelScale scale);

    bool empty() const;
    // Hands over what is to be drawn and leaves nothing dirty; the drawing must follow at once,
    // since every control's place is noted as it is now when that was due.
    std::vector<PixelRect> take(Form& form, PixelScale scale);

  private:
    void invalidateControl(const Control& control, const FormGeometry& geometry);

    int m_width{0};
    int m_height{0};
    RegionHandle m_dirty;
    std::map<const Control*, PixelRect> m_shown;
    // Some control may stand elsewhere than m_shown says: the whole window was dirty when it
    // changed, or the window's size or frame did. The next take notes every control's place.
    bool m_shownStale{true};
};

} // namespace platform
