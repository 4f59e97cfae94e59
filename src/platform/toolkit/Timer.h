#pragma once
// A timer control: ticks every Interval milliseconds while Enabled and its form is loaded.

#include "platform/toolkit/Control.h"

#include <functional>

namespace platform {

class Timer : public Control {
  public:
    Timer(std::string name, int32_t interval);

    int32_t interval() const { return m_interval; }
    void setInterval(int32_t milliseconds);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool value);

    std::function<void()> onTick;
    // Delivered by the backend's event loop (or a test); does nothing while disabled. Whatever the
    // handler throws ends there.
    void tick() noexcept;

  private:
    void scheduleChanged();

    int32_t m_interval{0};
    bool m_enabled{false};
};

} // namespace platform
