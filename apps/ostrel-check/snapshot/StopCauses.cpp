/*
 * Builds a window on a headless backend and copies the captions of eight indexed labels into a
 * list, so that a caption's position is its bit number.
 */
#include "ostrel-check/StopCauses.h"

#include "component/LoadedLibrary.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/PlayerHost.h"
#include "platform/controls/KitLabel.h"

namespace player {

std::vector<std::string> stopCauses() {
    PlayerHost host(
        [](const FaultSwitches& faults) { return std::make_unique<HeadlessScenarioBackend>(faults); }, "");
    // Declared after the host it is built on, and so destroyed before it.
    ostrel::LoadedLibrary library(host);
    ostrel::CheckForm& window = library.window();
    std::vector<std::string> causes;
    for (int16_t bit = 0; bit < 8; ++bit)
        causes.push_back(window.controlAs<platform::KitLabel>("BeschriftungFehler", bit).caption());
    return causes;
}

} // namespace player
