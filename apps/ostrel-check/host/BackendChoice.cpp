#include "ostrel-check/BackendChoice.h"

#include "ostrel-check/RehearsalEnvironment.h"

#ifdef OSTREL_HAVE_WIN32
#include "ostrel-check/Win32ScenarioBackend.h"
#else
#include "ostrel-check/HeadlessScenarioBackend.h"
#endif

#ifdef OSTREL_HAVE_CAIRO
#include "ostrel-check/LinuxScenarioBackend.h"
#endif
#ifdef OSTREL_HAVE_WAYLAND
#include "ostrel-check/WaylandScenarioBackend.h"
#endif

namespace player {

std::vector<std::string> knownBackends() {
#ifdef OSTREL_HAVE_WIN32
    // The headless backend reads pictures with giflib and POSIX files, which the Windows build has not.
    return {"win32"};
#else
#ifdef OSTREL_HAVE_WAYLAND
    return {"headless", "linux", "wayland"};
#else
    return {"headless", "linux"};
#endif
#endif
}

std::unique_ptr<ScenarioBackend> makeScenarioBackend(const std::string& name, const FaultSwitches& faults) {
#ifdef OSTREL_HAVE_WIN32
    if (name == "win32") {
        try {
            return std::make_unique<Win32ScenarioBackend>(faults, rehearsalEnvironment());
        } catch (const std::exception& noWindows) {
            throw BackendUnavailable(noWindows.what());
        }
    }
    if (name == "headless" || name == "linux")
        throw BackendUnavailable("the " + name +
                                 " backend is not built into the Windows player; use --backend win32");
    throw BackendUnavailable("unknown backend '" + name + "'; use win32");
#else
    if (name == "headless") return std::make_unique<HeadlessScenarioBackend>(faults);
    if (name == "linux") {
#ifdef OSTREL_HAVE_CAIRO
        try {
            return std::make_unique<LinuxScenarioBackend>(faults, rehearsalEnvironment());
        } catch (const std::exception& noDisplay) {
            throw BackendUnavailable(noDisplay.what());
        }
#else
        throw BackendUnavailable("the linux backend is not built in this binary; use --backend headless");
#endif
    }
    if (name == "wayland") {
#ifdef OSTREL_HAVE_WAYLAND
        try {
            return std::make_unique<WaylandScenarioBackend>(faults, rehearsalEnvironment());
        } catch (const std::exception& noCompositor) {
            throw BackendUnavailable(noCompositor.what());
        }
#else
        throw BackendUnavailable("the wayland backend is not built in this binary; use --backend headless");
#endif
    }
    throw BackendUnavailable("unknown backend '" + name + "'; use headless, linux or wayland");
#endif
}

} // namespace player
