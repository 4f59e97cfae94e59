/*
 * Tracks whether a window without a screen is shown, topmost and activated. Both a visibility
 * change in the model and a placement call end in shown(), which keeps the activation in step with
 * the visibility. Timers are handed on to the backend, which schedules them.
 */
#include "backends/headless/HeadlessWindow.h"

#include "backends/headless/HeadlessBackend.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

namespace platform {

HeadlessWindow::HeadlessWindow(HeadlessBackend& backend, Form& form, intptr_t handle)
    : m_backend(backend), m_form(form), m_handle(handle) {}

HeadlessWindow::~HeadlessWindow() {
    m_backend.forgetTimersOf(m_form);
}

void HeadlessWindow::visibilityChanged() {
    // A plain show activates the window, as the window systems do; only the placement call can
    // show it without.
    bool visible = m_form.visible();
    // m_onScreen still holds the state before this call, so only a change from hidden to shown
    // activates.
    shown(visible, visible && !m_onScreen);
}

void HeadlessWindow::timerChanged(Timer& timer) {
    m_backend.timerChanged(timer);
}

void HeadlessWindow::setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                                  uint32_t flags) {
    if (!(flags & placement::kNoZOrder)) {
        // Other values of insertAfter leave the window in its present band.
        if (insertAfter == placement::kTopmost) m_topmost = true;
        if (insertAfter == placement::kNotTopmost) m_topmost = false;
    }
    m_form.applyPlacement(x, y, cx, cy, flags);
    // kNoActivate does not take activation away: a window already activated stays so.
    bool activate = !(flags & placement::kNoActivate);
    if (flags & placement::kShowWindow)
        shown(true, activate);
    else if (activate && m_onScreen)
        m_activated = true;
}

void HeadlessWindow::shown(bool visible, bool activate) {
    m_onScreen = visible;
    if (!visible)
        m_activated = false; // a hidden window has no focus
    else if (activate)
        m_activated = true;
}

} // namespace platform
