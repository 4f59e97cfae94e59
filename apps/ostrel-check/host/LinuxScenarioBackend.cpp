/*
 * Plays scenarios on a real X11 window, where time passes by running the event loop and a resize
 * is a request to the X server. Failures to set the backend up become BackendUnavailable.
 */
#include "ostrel-check/LinuxScenarioBackend.h"
#include "ostrel-check/ScenarioBackends.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace player {

LinuxScenarioBackend::LinuxScenarioBackend(const FaultSwitches& faults,
                                           const RehearsalEnvironment& environment)
    : WindowScenarioBackend(faults) {
    m_backend.messageBoxConfirmsAfter = environment.confirmMessagesAfter;
    m_backend.sharedMemoryImages = !environment.noSharedMemory;
}

void LinuxScenarioBackend::setTwipsPerPixel(float, float) {
    throw BackendUnavailable("the linux backend reads the screen's twips per pixel from the X server; "
                             "start the server with another -dpi instead of a \"screen\" line");
}

void LinuxScenarioBackend::advance(int64_t milliseconds) {
    // Negative times become 0, and the upper bound of one day, 86,400,000 ms, keeps the cast to
    // int from overflowing.
    m_backend.runFor(static_cast<int>(std::clamp<int64_t>(milliseconds, 0, 24 * 3600 * 1000)));
}

void LinuxScenarioBackend::resize(platform::Form& form, float width, float height) {
    // Asked of the X server like any other client would; the window answers as it always does.
    auto pixels = [](float twips, float perPixel) {
        // X refuses a window of width or height 0, so at least one pixel is asked for. At 15 twips
        // per pixel, 4800 twips give 320 pixels; fractions are cut off.
        return static_cast<unsigned>(std::max(1.0f, twips / perPixel));
    };
    XResizeWindow(m_backend.display(), static_cast<Window>(form.hWnd()),
                  pixels(width, m_backend.nativeTwipsPerPixelX()),
                  pixels(height, m_backend.nativeTwipsPerPixelY()));
    // Waits until the server has processed the request, so the loop run that follows can deliver
    // the resulting events to the form.
    XSync(m_backend.display(), False);
    m_backend.runFor(100);
}

ScenarioBackendMaker linuxScenarioBackend() {
    return {"linux", [](const FaultSwitches& faults) -> std::unique_ptr<ScenarioBackend> {
                try {
                    return std::make_unique<LinuxScenarioBackend>(faults, rehearsalEnvironment());
                } catch (const std::exception& noDisplay) {
                    // Keeps the reason's text but changes the type to the one callers expect for
                    // an unusable backend.
                    throw BackendUnavailable(noDisplay.what());
                }
            }};
}

} // namespace player
