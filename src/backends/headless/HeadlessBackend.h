#pragma once
/// @file
/// What this backend provides:
/// - no screen: windows exist only as the toolkit's model plus topmost/activation state;
/// - virtual time: timers tick when advance() lets time pass, on their deadlines;
/// - configurable twips per pixel;
/// - real picture files through the GIF loader (decoded ones kept while their file stays the same);
/// - message boxes recorded and confirmed at once (a hook lets a test act while one is open).

#include "platform/picture/CachedPictureLoader.h"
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
    /// per pixel (15 until `setTwipsPerPixel`), pictures and message boxes, which are recorded
    /// (`messages`) and confirmed at once.
    /// @{

    /// A window for the form, shown when the form is.
    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    /// The screen's twips per pixel across, which the form scales by.
    float screenTwipsPerPixelX() override;
    /// The same, down.
    float screenTwipsPerPixelY() override;
    /// The screen's own twips per pixel across.
    float nativeTwipsPerPixelX() const override { return m_twipsX; }
    /// The same, down.
    float nativeTwipsPerPixelY() const override { return m_twipsY; }
    /// The picture in that file; fails with 53 or 481.
    PictureRef loadPicture(const std::string& fileName) override;
    /// A round of picture loads starts (one refresh).
    void beginPictureRound() override { m_pictures.beginRound(); }
    /// That round ends.
    void endPictureRound() override { m_pictures.endRound(); }
    /// The number of the current round.
    uint64_t pictureRound() const override { return m_pictures.round(); }
    void fileOpenedFor(const std::string& fileName, OpenedFile file) override {
        m_pictures.offer(fileName, std::move(file));
    }
    /// Tells the operator and waits for the confirmation.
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

    /// Picture loads asked of the loader, successful or not.
    long pictureLoads() const { return m_pictureLoads; }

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
    long m_pictureLoads{0};
    CachedPictureLoader m_pictures;
    intptr_t m_nextHandle{1};
};

} // namespace platform
