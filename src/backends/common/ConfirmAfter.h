#pragma once
// OSTREL_CONFIRM_MESSAGES_AFTER_MS, read as the Windows player reads it: how long a message box
// waits before it confirms itself. Nothing when it is unset, and a word on standard error when it
// holds no usable number, since the box then waits for the operator.

#include <chrono>
#include <optional>

namespace platform {

std::optional<std::chrono::milliseconds> confirmAfterFromEnvironment();

} // namespace platform
