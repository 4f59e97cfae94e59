#pragma once
// What the X11 and the Wayland window share: the placement call as the model takes it (the
// topmost band unless kNoZOrder says to leave it, then the model's place and size, which the window
// follows), and the form's timers on the backend's loop while the window lives.

#include "backends/common/EventLoopBackend.h"
#include "platform/toolkit/Backend.h"

#include <cstdint>

namespace platform {

class BackendWindow : public WindowPeer {
  public:
    ~BackendWindow() override;
    BackendWindow(const BackendWindow&) = delete;
    BackendWindow& operator=(const BackendWindow&) = delete;

    // WindowPeer
    void setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      uint32_t flags) final;
    void visibilityChanged() final { syncVisibility(); }
    void timerChanged(Timer& timer) final { m_loop.timerChanged(timer); }
    bool isTopmost() const final { return m_topmost; }

  protected:
    BackendWindow(EventLoopBackend& loop, Form& form) : m_form(form), m_loop(loop) {}

    // The timers the design enabled run from now on: once the window can take their ticks.
    void startDesignTimers();
    // The window follows the model's place and size, and its visibility.
    virtual void syncGeometry() = 0;
    virtual void syncVisibility() = 0;
    // m_topmost changed.
    virtual void topmostChanged() {}

    Form& m_form;
    bool m_topmost{false};

  private:
    EventLoopBackend& m_loop;
};

} // namespace platform
