#include "platform/toolkit/Timer.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/ErrorModes.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

namespace platform {

Timer::Timer(std::string name, int32_t interval)
    : Control("Timer", std::move(name), kNoIndex), m_interval(interval) {
    property("Interval", &Timer::interval, &Timer::setInterval);
    property("Enabled", &Timer::enabled, &Timer::setEnabled);
}

void Timer::setInterval(int32_t milliseconds) {
    if (milliseconds < 0 || milliseconds > 65535) throw Failure::standard(kInvalidPropertyValue);
    if (milliseconds == m_interval) return;
    m_interval = milliseconds;
    scheduleChanged();
}

void Timer::setEnabled(bool value) {
    if (value == m_enabled) return;
    m_enabled = value;
    scheduleChanged();
}

void Timer::tick() noexcept {
    if (!m_enabled || m_interval <= 0 || !onTick) return;
    // A failing handler loses this tick only: nothing may unwind into the event loop that
    // delivered it, and the next tick runs as usual.
    skipOnFailure([&] {
        // A tick may unload the form and with it this timer: run a copy of the handler.
        auto handler = onTick;
        handler();
    });
}

void Timer::scheduleChanged() {
    if (form()) form()->timerChanged(*this);
}

} // namespace platform
