#pragma once
// What this backend provides:
// - a real Win32 window per loaded form: a popup with the fixed dialog frame and no caption,
//   drawn with GDI, that never activates itself;
// - the placement call as the real SetWindowPos, whose synchronous size change reaches the model;
// - timers as SetTimer ticks on the window's (the UI) thread;
// - the modal MessageBoxW with OK and the default title;
// - twips per pixel from the screen's logical pixels.

#include "platform/toolkit/Backend.h"

#include <windows.h>

namespace platform {

class Win32Backend : public Backend {
  public:
    static constexpr const wchar_t* kWindowClass = L"PlatformForm";

    // `module` owns the window procedure (the DLL or program this backend is built into).
    explicit Win32Backend(HINSTANCE module);
    ~Win32Backend() override;
    Win32Backend(const Win32Backend&) = delete;
    Win32Backend& operator=(const Win32Backend&) = delete;

    std::unique_ptr<WindowPeer> createWindow(Form& form) override;
    float screenTwipsPerPixelX() override;
    float screenTwipsPerPixelY() override;
    float nativeTwipsPerPixelX() const override;
    float nativeTwipsPerPixelY() const override;
    void messageBox(const std::string& prompt) override;

    HINSTANCE module() const { return m_module; }

  private:
    HINSTANCE m_module;
    ATOM m_windowClass{0};
};

// The screen's logical pixels per inch (LOGPIXELSX or LOGPIXELSY); 0 when they cannot be read.
int screenPixelsPerInch(int index);

} // namespace platform
