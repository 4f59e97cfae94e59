/*
 * Turns two environment settings into a RehearsalEnvironment, taking their text through a lookup
 * function so that a table can stand in for the real environment. Unset and empty both mean the
 * default; a value that cannot be used throws instead of being ignored.
 */
#include "ostrel-check/RehearsalEnvironment.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace player {

namespace {

constexpr int kLongestConfirmWait = 600000;

std::optional<std::chrono::milliseconds> confirmAfter(const char* setting) {
    if (!setting || !*setting) return std::nullopt;
    const std::string_view text = setting;
    // At most six digits, so std::stoi cannot overflow. Text that fails here becomes 0 and is
    // refused below like a real 0: "600001" fails on the upper limit, "1000000" on its length,
    // "-5" on its sign.
    const bool digits = text.size() <= 6 && text.find_first_not_of("0123456789") == std::string_view::npos;
    const int milliseconds = digits ? std::stoi(std::string(text)) : 0;
    if (milliseconds < 1 || milliseconds > kLongestConfirmWait)
        throw RehearsalSettingRefused("OSTREL_CONFIRM_MESSAGES_AFTER_MS is '" + std::string(text) +
                                      "'; set it to a number of milliseconds from 1 to 600000, or unset it "
                                      "to confirm message boxes yourself");
    return std::chrono::milliseconds(milliseconds);
}

bool noSharedMemory(const char* setting) {
    // "0" counts as unset here, unlike in confirmAfter, where it is refused.
    if (!setting || !*setting || std::string_view(setting) == "0") return false;
    if (std::string_view(setting) == "1") return true;
    throw RehearsalSettingRefused("OSTREL_X11_NO_SHM is '" + std::string(setting) +
                                  "'; set it to 1 to show the X11 window's pixels without shared memory, "
                                  "or unset it");
}

} // namespace

RehearsalEnvironment rehearsalEnvironment(const EnvironmentLookup& lookup) {
    RehearsalEnvironment environment;
    environment.confirmMessagesAfter = confirmAfter(lookup("OSTREL_CONFIRM_MESSAGES_AFTER_MS"));
    environment.noSharedMemory = noSharedMemory(lookup("OSTREL_X11_NO_SHM"));
    return environment;
}

RehearsalEnvironment rehearsalEnvironment() {
    return rehearsalEnvironment([](const char* name) { return std::getenv(name); });
}

} // namespace player
