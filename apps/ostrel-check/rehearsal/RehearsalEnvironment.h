#pragma once
// The environment's switches for rehearsals without an operator or with a plain X server, read in
// one place; the backends only offer the settings they carry out.
//   OSTREL_CONFIRM_MESSAGES_AFTER_MS=N  each message box confirms itself N ms (1 to 600000) after it opens
//   OSTREL_X11_NO_SHM=1                 the X11 window shows its pixels without shared memory

#include <chrono>
#include <functional>
#include <optional>
#include <stdexcept>

namespace player {

struct RehearsalEnvironment {
    std::optional<std::chrono::milliseconds> confirmMessagesAfter; // unset: the operator confirms
    bool noSharedMemory{false};
};

// A setting that is there but means nothing usable.
class RehearsalSettingRefused : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// How the switches are looked up: std::getenv, or a test's table.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The switches as the environment sets them; RehearsalSettingRefused, saying what to set instead,
// for a value that is neither unset nor usable.
RehearsalEnvironment rehearsalEnvironment(const EnvironmentLookup& lookup);
RehearsalEnvironment rehearsalEnvironment();

} // namespace player
