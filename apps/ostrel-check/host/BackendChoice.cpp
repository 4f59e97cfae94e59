/*
 * Turns a backend name from the command line into a backend by searching one table of makers. A
 * null make function marks a backend this binary lacks, which is left out of the offered names but
 * still recognised, so its error differs from that for an unknown name.
 */
#include "ostrel-check/BackendChoice.h"

#include "ostrel-check/ScenarioBackends.h"

#include <array>

namespace player {

namespace {

// The default first.
std::array<ScenarioBackendMaker, 4> makers() {
    // The order matters: the first one built is what the error message below suggests.
    return {headlessScenarioBackend(), linuxScenarioBackend(), waylandScenarioBackend(),
            win32ScenarioBackend()};
}

// "a", "a or b", "a, b or c".
std::string either(const std::vector<std::string>& names) {
    // For headless, linux and wayland the separators are none, a comma and "or", giving "headless,
    // linux or wayland".
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

} // namespace

std::vector<std::string> knownBackends() {
    std::vector<std::string> names;
    for (const ScenarioBackendMaker& maker : makers())
        if (maker.make) names.emplace_back(maker.name);
    return names;
}

std::unique_ptr<ScenarioBackend> makeScenarioBackend(const std::string& name, const FaultSwitches& faults) {
    for (const ScenarioBackendMaker& maker : makers()) {
        if (name != maker.name) continue;
        if (!maker.make)
            throw BackendUnavailable("the " + name + " backend is not built in this binary; use --backend " +
                                     knownBackends().front());
        return maker.make(faults);
    }
    throw BackendUnavailable("unknown backend '" + name + "'; use " + either(knownBackends()));
}

} // namespace player
