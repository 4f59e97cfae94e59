/*
 * Plays scenarios in real time on a Wayland compositor, with the panel's surface as parent of the
 * component's window. The backend and the loop share the panel's display connection, so waiting,
 * settling and resizing all come down to letting that loop dispatch events.
 */
#include "ostrel-check/WaylandScenarioBackend.h"
#include "ostrel-check/ScenarioBackends.h"

#include "platform/toolkit/Form.h"

#include <algorithm>

namespace player {

// Base order matters: the panel must exist before the backend takes its display and surface, and
// m_loop needs both.
WaylandScenarioBackend::WaylandScenarioBackend(const FaultSwitches& faults,
                                               const RehearsalEnvironment& environment, int width, int height)
    : WaylandPlayerScreen{WaylandPanelSurface(width, height, "ostrel-check")},
      WindowScenarioBackend(faults, panel.display(), panel.surface()),
      m_loop(panel.display(), m_backend.loopSource()) {
    m_backend.messageBoxConfirmsAfter = environment.confirmMessagesAfter;
    m_backend.setNestedLoop(&m_loop);
    panel.paint([](cairo_t* cr) {
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_paint(cr);
    });
}

void WaylandScenarioBackend::setTwipsPerPixel(float, float) {
    throw BackendUnavailable(
        "the wayland backend lays out in the compositor's logical pixels, 15 twips each; "
        "drop the \"screen\" line or play it on the headless backend");
}

void WaylandScenarioBackend::advance(int64_t milliseconds) {
    // Negative times become 0 and the cap is one day, 86,400,000 ms, which still fits an int.
    m_loop.runFor(static_cast<int>(std::clamp<int64_t>(milliseconds, 0, 24 * 3600 * 1000)));
}

void WaylandScenarioBackend::settle() {
    m_backend.processPending();
    // The round trip read the panel's events too.
    m_loop.dispatchQueued();
}

void WaylandScenarioBackend::resize(platform::Form& form, float width, float height) {
    // A compositor never sizes a subsurface: the size comes to the model as a window system's would.
    form.systemResized(width, height);
    // Gives the resized window 100 ms of real time to redraw.
    m_loop.runFor(100);
}

// Any failure to build becomes BackendUnavailable, keeping the original message.
ScenarioBackendMaker waylandScenarioBackend() {
    return {"wayland", [](const FaultSwitches& faults) -> std::unique_ptr<ScenarioBackend> {
                try {
                    return std::make_unique<WaylandScenarioBackend>(faults, rehearsalEnvironment());
                } catch (const std::exception& noCompositor) {
                    throw BackendUnavailable(noCompositor.what());
                }
            }};
}

} // namespace player
