#pragma once
// A form's window on Win32: mirrors the model's geometry, border style, visibility and controls,
// and feeds moves, size changes, mouse messages and timer ticks back into the model.

#include "platform/toolkit/Backend.h"

#include <windows.h>

#include <vector>

namespace platform {

class Control;
class Win32Backend;

class Win32Window : public WindowPeer {
  public:
    Win32Window(Win32Backend& backend, Form& form);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    intptr_t handle() const override { return reinterpret_cast<intptr_t>(m_state.window); }
    void geometryChanged() override;
    void visibilityChanged() override;
    void controlChanged(Control& control) override;
    void timerChanged(Timer& timer) override;
    void setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) override;
    bool isTopmost() const override;
    bool isActivated() const override;

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  private:
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void positionChanged(const WINDOWPOS& position);
    void mouseMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void paint(HDC target);

    struct State {
        Form* form{nullptr};
        HWND window{nullptr};
        // Set while the window follows the model, so the window system's echo is not fed back.
        int applying{0};
        // Timer ids are positions in this list plus one.
        std::vector<Timer*> timers;
    } m_state;
};

} // namespace platform
