/*
 * Feeds a scenario's timer ticks, mouse events and size changes straight into the toolkit objects,
 * with no window system in between.
 */
#include "ostrel-check/HeadlessScenarioBackend.h"

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

namespace player {

void HeadlessScenarioBackend::tick(platform::Timer& timer) {
    timer.tick();
}

void HeadlessScenarioBackend::mouse(platform::Form& form, platform::Control* control, MouseEvent event,
                                    int16_t button, int16_t shift, float x, float y) {
    if (control) {
        if (event == MouseEvent::Down)
            control->mouseDown(button, shift, x, y);
        else
            control->mouseMove(button, shift, x, y);
        return;
    }
    // Without a control the form's own handler gets the event, and an unset one drops it. Every
    // event other than Down counts as a move.
    const auto& handler = event == MouseEvent::Down ? form.mouse.onMouseDown : form.mouse.onMouseMove;
    if (handler) handler(button, shift, x, y);
}

void HeadlessScenarioBackend::resize(platform::Form& form, float width, float height) {
    form.systemResized(width, height);
}

} // namespace player
