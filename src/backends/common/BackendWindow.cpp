#include "backends/common/BackendWindow.h"

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

namespace platform {

BackendWindow::~BackendWindow() {
    m_loop.forgetTimersOf(m_form);
}

void BackendWindow::startDesignTimers() {
    for (Control* control : m_form.controls()) {
        if (auto* timer = dynamic_cast<Timer*>(control)) m_loop.timerChanged(*timer);
    }
}

void BackendWindow::setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                 uint32_t flags) {
    if (!(flags & placement::kNoZOrder)) {
        bool topmost = insertAfter == placement::kTopmost      ? true
                       : insertAfter == placement::kNotTopmost ? false
                                                               : m_topmost;
        if (topmost != m_topmost) {
            m_topmost = topmost;
            topmostChanged();
        }
    }
    // The model takes the placement (a size change raising Resize before this returns); the
    // window follows the model. kNoActivate needs nothing: these windows never take the focus.
    m_form.applyPlacement(x, y, cx, cy, flags);
    syncGeometry();
    syncVisibility();
}

} // namespace platform
