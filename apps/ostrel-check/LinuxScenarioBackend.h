#pragma once
// The scenario player on a real X11 window: time passes for real while the event loop runs,
// message boxes wait for the operator, and the scenario's faults still apply.

#include "ostrel-check/Rehearsal.h"
#include "ostrel-check/ScenarioBackend.h"
#include "platform/backends/linux/LinuxBackend.h"
#include "platform/runtime/FaultSwitches.h"

namespace player {

// The Linux backend with what a rehearsal records and the faults it can switch on.
class RehearsalLinuxBackend : public platform::LinuxBackend {
  public:
    explicit RehearsalLinuxBackend(const platform::FaultSwitches& faults) : m_rehearsal(faults) {}

    float screenTwipsPerPixelX() override;
    float screenTwipsPerPixelY() override;
    platform::PictureRef loadPicture(const std::string& fileName) override;
    void messageBox(const std::string& prompt) override;

    Rehearsal& rehearsal() { return m_rehearsal; }
    const Rehearsal& rehearsal() const { return m_rehearsal; }

  private:
    Rehearsal m_rehearsal;
};

class LinuxScenarioBackend : public ScenarioBackend {
  public:
    explicit LinuxScenarioBackend(const platform::FaultSwitches& faults) : m_backend(faults) {}

    const char* name() const override { return "linux"; }
    platform::Backend& backend() override { return m_backend; }
    void setTwipsPerPixel(float x, float y) override;
    void setPictureFolder(const std::string& folder) override {
        m_backend.rehearsal().setPictureFolder(folder);
    }
    void advance(int64_t milliseconds) override;
    void tick(platform::Timer& timer) override;
    void mouse(platform::Form& form, platform::Control* control, MouseEvent event, int16_t button,
               int16_t shift, float x, float y) override;
    void resize(platform::Form& form, float width, float height) override;
    const std::vector<std::string>& messages() const override { return m_backend.rehearsal().messages(); }
    long pictureLoads() const override { return m_backend.rehearsal().pictureLoads(); }

  private:
    RehearsalLinuxBackend m_backend;
};

} // namespace player
