/*
 * Turns an environment variable into an optional wait, taking only plain digits within a range.
 */
#include "backends/common/ConfirmAfter.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

constexpr int kLongestConfirmWait = 600000;

} // namespace

std::optional<std::chrono::milliseconds> confirmAfterFromEnvironment() {
    const char* setting = std::getenv("OSTREL_CONFIRM_MESSAGES_AFTER_MS");
    if (!setting || !*setting) return std::nullopt;
    std::string text = setting;
    // Six digits at most keep std::stoi from overflowing or throwing: "600000" passes, while "-5",
    // "1.5" and "0600000" are refused.
    bool valid = text.size() <= 6 && text.find_first_not_of("0123456789") == std::string::npos;
    int milliseconds = valid ? std::stoi(text) : 0;
    // The digit test alone would let "0" and "600001" through.
    if (valid && milliseconds >= 1 && milliseconds <= kLongestConfirmWait)
        return std::chrono::milliseconds(milliseconds);
    std::fprintf(stderr,
                 "OSTREL_CONFIRM_MESSAGES_AFTER_MS is '%s'; set it to a number of milliseconds from 1 to "
                 "600000, or unset it. This message box waits for the operator.\n",
                 setting);
    return std::nullopt;
}

} // namespace platform
