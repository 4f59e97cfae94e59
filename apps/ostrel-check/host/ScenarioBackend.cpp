/*
 * Delivers timer ticks and pointer input directly to the toolkit's objects, then lets the window
 * system settle so that its effects are handled before the next step.
 */
#include "ostrel-check/ScenarioBackend.h"

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include "ostrel-check/SnapshotFile.h"

namespace player {

void ScenarioBackend::tick(platform::Timer& timer) {
    timer.tick();
    settle();
}

void ScenarioBackend::mouse(platform::Form& form, platform::Control* control, MouseEvent event,
                            int16_t button, int16_t shift, float x, float y) {
    // The form takes the point in its inside area's twips.
    float insideX = control ? x + control->clientLeft() : x;
    float insideY = control ? y + control->clientTop() : y;
    if (event == MouseEvent::Down)
        form.pointerDown(control, button, shift, insideX, insideY);
    else
        form.pointerMove(control, button, shift, insideX, insideY);
    settle();
}

// Without a loaded form nothing is written and no error is raised. The scale is the backend's own,
// so the picture's pixels match its screen.
void ScenarioBackend::snapshot(platform::Form* form, const std::string& path) {
    if (form) writeSnapshot(*form, path, backend().nativeTwipsPerPixelX(), backend().nativeTwipsPerPixelY());
}

} // namespace player
