/*
 * Plays scenario steps on a real X11 window. The rehearsal backend tells its Rehearsal about each
 * metrics read, picture load and message box before passing the call on to the Linux backend. The
 * scenario backend calls toolkit handlers directly and then lets the event loop run, so that their
 * effects on the window are handled before the next step.
 */
#include "ostrel-check/LinuxScenarioBackend.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace player {

float RehearsalLinuxBackend::screenTwipsPerPixelX() {
    m_rehearsal.readingMetrics();
    return LinuxBackend::screenTwipsPerPixelX();
}

float RehearsalLinuxBackend::screenTwipsPerPixelY() {
    m_rehearsal.readingMetrics();
    return LinuxBackend::screenTwipsPerPixelY();
}

platform::PictureRef RehearsalLinuxBackend::loadPicture(const std::string& fileName) {
    m_rehearsal.loadingPicture(fileName);
    return LinuxBackend::loadPicture(fileName);
}

void RehearsalLinuxBackend::messageBox(const std::string& prompt) {
    m_rehearsal.showingMessage(prompt);
    LinuxBackend::messageBox(prompt); // waits for the operator, as on the panel
}

void LinuxScenarioBackend::setTwipsPerPixel(float, float) {
    throw BackendUnavailable("the linux backend reads the screen's twips per pixel from the X server; "
                             "start the server with another -dpi instead of a \"screen\" line");
}

void LinuxScenarioBackend::advance(int64_t milliseconds) {
    // Negative times become 0 and long ones are cut to one day, 86 400 000 ms, which fits the int
    // that runFor takes.
    m_backend.runFor(static_cast<int>(std::clamp<int64_t>(milliseconds, 0, 24 * 3600 * 1000)));
}

void LinuxScenarioBackend::tick(platform::Timer& timer) {
    timer.tick();
    m_backend.processPending();
}

void LinuxScenarioBackend::mouse(platform::Form& form, platform::Control* control, MouseEvent event,
                                 int16_t button, int16_t shift, float x, float y) {
    // The handler is called without an X event; a null control means the form itself.
    const platform::MouseHandlers& handlers = control ? control->mouse : form.mouse;
    const auto& handler = event == MouseEvent::Down ? handlers.onMouseDown : handlers.onMouseMove;
    if (handler) handler(button, shift, x, y);
    m_backend.processPending();
}

void LinuxScenarioBackend::resize(platform::Form& form, float width, float height) {
    // Asked of the X server like any other client would; the window answers as it always does.
    auto pixels = [](float twips, float perPixel) {
        // At 15 twips per pixel, 3000 twips become 200 pixels. The floor of 1 is needed because X
        // refuses a window of zero width or height.
        return static_cast<unsigned>(std::max(1.0f, twips / perPixel));
    };
    XResizeWindow(m_backend.display(), static_cast<Window>(form.hWnd()),
                  pixels(width, m_backend.nativeTwipsPerPixelX()),
                  pixels(height, m_backend.nativeTwipsPerPixelY()));
    // XSync waits until the server has processed the request; the 100 ms of event loop then let
    // the form receive its new size.
    XSync(m_backend.display(), False);
    m_backend.runFor(100);
}

} // namespace player
