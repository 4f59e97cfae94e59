#pragma once
// The scenario player on a real Win32 window: time passes for real while the message loop runs,
// message boxes wait for the operator (or are confirmed after a set time), and the scenario's
// faults still apply.

#include "ostrel-check/Rehearsal.h"
#include "ostrel-check/ScenarioBackend.h"
#include "platform/backends/win32/Win32Backend.h"
#include "platform/runtime/FaultSwitches.h"

namespace player {

// The Win32 backend with what a rehearsal records and the faults it can switch on.
class RehearsalWin32Backend : public platform::Win32Backend {
  public:
    // confirmMessagesAfterMs 0: a message box waits for the operator, as on the panel.
    RehearsalWin32Backend(const platform::FaultSwitches& faults, int confirmMessagesAfterMs);

    float screenTwipsPerPixelX() override;
    float screenTwipsPerPixelY() override;
    platform::PictureRef loadPicture(const std::string& fileName) override;
    void messageBox(const std::string& prompt) override;

    Rehearsal& rehearsal() { return m_rehearsal; }
    const Rehearsal& rehearsal() const { return m_rehearsal; }

  private:
    Rehearsal m_rehearsal;
    int m_confirmMessagesAfterMs{0};
};

class Win32ScenarioBackend : public ScenarioBackend {
  public:
    Win32ScenarioBackend(const platform::FaultSwitches& faults, int confirmMessagesAfterMs);
    ~Win32ScenarioBackend() override;
    Win32ScenarioBackend(const Win32ScenarioBackend&) = delete;
    Win32ScenarioBackend& operator=(const Win32ScenarioBackend&) = delete;

    const char* name() const override { return "win32"; }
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
    RehearsalWin32Backend m_backend;
};

} // namespace player
