#pragma once
/// @file
/// What this backend provides:
/// - no screen: windows exist only as the toolkit's model plus topmost/activation state;
/// - virtual time: timers tick when advance() lets time pass, on their deadlines;
/// - configurable twips per pixel;
/// - message boxes recorded and confirmed at once (a hook lets a test act while one is open).

#include "platform/toolkit/Backend.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Timer;

/// The window without a screen, on virtual time: for tests, rehearsals and hosts that draw
/// nothing. Time passes only when the host says so (`advance`).
class HeadlessBackend : public Backend {
  public:
    HeadlessBackend();
    ~HeadlessBackend() override;

    /// @name The Backend interface
    /// What the toolkit asks of a backend (platform/toolkit/Backend.h): windows, the screen's twips
    /// per pixel (15 until `setTwipsPerPixel`) and message boxes, which are recorded
    /// (`messages`) and confirmed at once.
    /// @{

    /// A window for the form, shown when the form is.
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    /// The screen's twips per pixel across and down, as set: the form scales by them and lays out
    /// with them.
    float screenTwipsPerPixelX() override;
    float screenTwipsPerPixelY() override;
    float nativeTwipsPerPixelX() const override { return m_twipsX; }
    float nativeTwipsPerPixelY() const override { return m_twipsY; }
    /// Records the prompt, runs `whileMessageBoxOpen` and returns: confirmed at once.
    void messageBox(const std::string& prompt) override;
    /// @}

    /// The screen's twips per pixel from now on, as a screen of another pixel density has them.
    void setTwipsPerPixel(float x, float y);

    /// Virtual time in milliseconds since the backend was made.
    int64_t now() const { return m_now; }
    /// Lets time pass; every tick that falls due is delivered in deadline order.
    void advance(int64_t milliseconds);

    /// The prompts of the message boxes shown so far.
    const std::vector<std::string>& messages() const { return m_messages; }
    /// Runs while a message box is open, before it is confirmed (the modal loop keeps ticking there).
    std::function<void(const std::string& prompt)> whileMessageBoxOpen;

  private:
    friend class HeadlessWindow;
    struct Schedule {
        Timer* timer;
        int64_t due;
    };
    void timerChanged(Timer& timer);
    void forgetTimersOf(const Form& form);

    float m_twipsX{15};
    float m_twipsY{15};
    int64_t m_now{0};
    std::vector<Schedule> m_schedules;
    std::vector<std::string> m_messages;
    intptr_t m_nextHandle{1};
};

} // namespace platform
