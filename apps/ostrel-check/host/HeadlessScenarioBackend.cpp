/*
 * Supplies the maker for the headless backend and hands a requested size straight to the form in
 * twips, with no window system to ask first.
 */
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/ScenarioBackends.h"

#include "platform/toolkit/Form.h"

namespace player {

void HeadlessScenarioBackend::resize(platform::Form& form, float width, float height) {
    form.systemResized(width, height);
}

ScenarioBackendMaker headlessScenarioBackend() {
    return {"headless", [](const FaultSwitches& faults) -> std::unique_ptr<ScenarioBackend> {
                return std::make_unique<HeadlessScenarioBackend>(faults);
            }};
}

} // namespace player
