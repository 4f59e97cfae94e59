/*
 * Turns a backend name into a backend, within what this binary was built with. Build switches
 * decide which branches exist, and a name that is unknown or left out ends in BackendUnavailable
 * with a hint at what to use. Errors thrown while a windowing backend is constructed are passed on
 * as the same type, so a caller has one kind to catch for them.
 */
#include "ostrel-check/BackendChoice.h"

#ifdef OSTREL_HAVE_WIN32
#include "ostrel-check/Win32ScenarioBackend.h"

#include <cstdlib>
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

#ifdef OSTREL_HAVE_WIN32
namespace {

// Six digits long; the length check in confirmMessagesAfterMs relies on that.
constexpr int kLongestConfirmWait = 600000;

// OSTREL_CONFIRM_MESSAGES_AFTER_MS: message boxes close themselves after that many milliseconds,
// for runs without an operator; unset, they wait for one.
int confirmMessagesAfterMs() {
    const char* setting = std::getenv("OSTREL_CONFIRM_MESSAGES_AFTER_MS");
    // A variable set to empty text counts as unset.
    if (!setting || !*setting) return 0;
    std::string text = setting;
    // Length and digits are checked first, so stoi cannot overflow or meet other text. 1500
    // passes; -5 and 1e3 fail here, while 0 and 700000 pass and are refused by the range.
    bool valid = text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
    int milliseconds = valid ? std::stoi(text) : 0;
    if (!valid || milliseconds < 1 || milliseconds > kLongestConfirmWait)
        throw BackendUnavailable("OSTREL_CONFIRM_MESSAGES_AFTER_MS is '" + text +
                                 "'; set it to a number of milliseconds from 1 to 600000, or unset it to "
                                 "confirm message boxes yourself");
    return milliseconds;
}

} // namespace
#endif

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
        // Read only for win32, so a bad setting does not disturb the other names.
        int confirmAfter = confirmMessagesAfterMs();
        try {
            return std::make_unique<Win32ScenarioBackend>(faults, confirmAfter);
        } catch (const std::exception& noWindows) {
            throw BackendUnavailable(noWindows.what());
        }
    }
    // Names known on other platforms get their own reason instead of being called unknown.
    if (name == "headless" || name == "linux")
        throw BackendUnavailable("the " + name +
                                 " backend is not built into the Windows player; use --backend win32");
    throw BackendUnavailable("unknown backend '" + name + "'; use win32");
#else
    // No try here: an exception from this constructor reaches the caller unchanged.
    if (name == "headless") return std::make_unique<HeadlessScenarioBackend>(faults);
    if (name == "linux") {
#ifdef OSTREL_HAVE_CAIRO
        try {
            return std::make_unique<LinuxScenarioBackend>(faults);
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
            return std::make_unique<WaylandScenarioBackend>(faults);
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
