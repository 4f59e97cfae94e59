#pragma once
// The scenario player on a real X11 window: time passes for real while the event loop runs,
// message boxes wait for the operator, and the scenario's faults still apply.

#include "backends/x11/LinuxBackend.h"
#include "ostrel-check/RehearsalEnvironment.h"
#include "ostrel-check/WindowScenarioBackend.h"
#include "platform/picture/CachedPictureLoader.h"

namespace player {

class LinuxScenarioBackend
    : public WindowScenarioBackend<platform::LinuxBackend, platform::CachedPictureLoader> {
  public:
    LinuxScenarioBackend(const FaultSwitches& faults, const RehearsalEnvironment& environment);

    const char* name() const override { return "linux"; }
    void setTwipsPerPixel(float x, float y) override;
    void advance(int64_t milliseconds) override;
    void settle() override { m_backend.processPending(); }
    void resize(platform::Form& form, float width, float height) override;
};

} // namespace player
