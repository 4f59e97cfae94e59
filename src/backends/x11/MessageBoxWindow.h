#pragma once
// The backend's modal message box: the prompt, one OK button and the application's title, in a
// dialog that is transient for the program's window, modal and above it. Unlike the program's
// windows it takes the focus, and hands it back when it closes. Enter, Escape, space, the OK button
// and the window manager's close confirm it; so does the time the backend's
// messageBoxConfirmsAfter sets, for runs without an operator.

#include "backends/cairo/CairoHandles.h"
#include "platform/toolkit/FormGeometry.h"

#include <pango/pango.h>

#include <chrono>
#include <optional>
#include <string>

union _XEvent;
struct _XGC;

namespace platform {

class LinuxBackend;

class MessageBoxWindow {
  public:
    MessageBoxWindow(LinuxBackend& backend, std::string prompt, const std::string& title,
                     unsigned long owner);
    ~MessageBoxWindow();
    MessageBoxWindow(const MessageBoxWindow&) = delete;
    MessageBoxWindow& operator=(const MessageBoxWindow&) = delete;

    unsigned long window() const { return m_window; }
    const std::string& prompt() const { return m_prompt; }
    PixelRect okButton() const { return m_button; }
    bool confirmed() const;
    // When the box confirms itself, if it does: the modal loop must wake by then.
    std::optional<std::chrono::steady_clock::time_point> confirmBy() const { return m_confirmBy; }

    void handleEvent(_XEvent& event);

  private:
    void paint();

    LinuxBackend& m_backend;
    std::string m_prompt;
    unsigned long m_window{0};
    unsigned long m_previousFocus{0};
    GObjectHandle<PangoContext> m_text;
    GObjectHandle<PangoLayout> m_promptLayout;
    GObjectHandle<PangoLayout> m_buttonLayout;
    _XGC* m_gc{nullptr};
    int m_width{0};
    int m_height{0};
    PixelRect m_button;
    bool m_focusTaken{false};
    bool m_pressed{false};
    bool m_confirmed{false};
    std::optional<std::chrono::steady_clock::time_point> m_confirmBy;
};

} // namespace platform
