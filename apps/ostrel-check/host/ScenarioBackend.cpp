#include "ostrel-check/ScenarioBackend.h"

#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#ifdef OSTREL_HAVE_CAIRO
#include "backends/cairo/FormSnapshot.h"
#endif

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

void ScenarioBackend::snapshot(platform::Form* form, const std::string& path) {
#ifdef OSTREL_HAVE_CAIRO
    // Drawn by the Linux backend's painter on an image surface: no X server needed.
    if (form)
        platform::renderFormToPng(*form, path, backend().nativeTwipsPerPixelX(),
                                  backend().nativeTwipsPerPixelY());
#else
    (void)form;
    (void)path;
    throw BackendUnavailable(
        "snapshot needs the Linux backend's drawing (cairo), which this build was made without");
#endif
}

} // namespace player
