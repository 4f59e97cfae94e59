#pragma once
// The scenario player on a real Win32 window: time passes for real while the message loop runs,
// message boxes wait for the operator (or are confirmed after a set time), and the scenario's
// faults still apply.

#include "backends/win32/OlePictureSource.h"
#include "backends/win32/Win32Backend.h"
#include "ostrel-check/RehearsalEnvironment.h"
#include "ostrel-check/WindowScenarioBackend.h"

#include <chrono>
#include <optional>

namespace player {

// The Win32 backend whose message boxes may confirm themselves, for runs without an operator.
class ConfirmingWin32Backend : public platform::Win32Backend {
  public:
    // confirmAfter unset: a message box waits for the operator, as on the panel.
    explicit ConfirmingWin32Backend(std::optional<std::chrono::milliseconds> confirmAfter);

    void messageBox(const std::string& prompt) override;

  private:
    std::optional<std::chrono::milliseconds> m_confirmAfter;
};

class Win32ScenarioBackend
    : public WindowScenarioBackend<ConfirmingWin32Backend, platform::OlePictureSource> {
  public:
    Win32ScenarioBackend(const FaultSwitches& faults, const RehearsalEnvironment& environment);
    ~Win32ScenarioBackend() override;
    Win32ScenarioBackend(const Win32ScenarioBackend&) = delete;
    Win32ScenarioBackend& operator=(const Win32ScenarioBackend&) = delete;

    const char* name() const override { return "win32"; }
    void setTwipsPerPixel(float x, float y) override;
    void advance(int64_t milliseconds) override;
    void settle() override;
    void resize(platform::Form& form, float width, float height) override;
};

} // namespace player
