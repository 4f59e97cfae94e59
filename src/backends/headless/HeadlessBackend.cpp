#include "backends/headless/HeadlessBackend.h"

#include "backends/headless/HeadlessWindow.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <algorithm>

namespace platform {

HeadlessBackend::HeadlessBackend() = default;

HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<WindowPeer> HeadlessBackend::createWindow(Form& form) {
    auto window = std::make_unique<HeadlessWindow>(*this, form, m_nextHandle++);
    // Timers enabled before the window existed start running now.
    for (Control* control : form.controls())
        if (auto* timer = dynamic_cast<Timer*>(control)) timerChanged(*timer);
    return window;
}

float HeadlessBackend::screenTwipsPerPixelX() {
    return m_twipsX;
}

float HeadlessBackend::screenTwipsPerPixelY() {
    return m_twipsY;
}

void HeadlessBackend::messageBox(const std::string& prompt) {
    m_messages.push_back(prompt);
    // A copy: the hook may replace itself while it runs.
    auto hook = whileMessageBoxOpen;
    if (hook) hook(prompt);
}

void HeadlessBackend::setTwipsPerPixel(float x, float y) {
    m_twipsX = x;
    m_twipsY = y;
}

void HeadlessBackend::advance(int64_t milliseconds) {
    int64_t until = m_now + std::max<int64_t>(milliseconds, 0);
    while (true) {
        // Looked up afresh each time: a tick may disable timers or unload whole forms.
        auto next = std::min_element(m_schedules.begin(), m_schedules.end(),
                                     [](const Schedule& a, const Schedule& b) { return a.due < b.due; });
        if (next == m_schedules.end() || next->due > until) break;
        Timer* timer = next->timer;
        m_now = std::max(m_now, next->due);
        next->due += timer->interval(); // from the deadline, not from now: no drift
        timer->tick();
    }
    // A tick that let time pass itself (a modal loop) may have gone further already.
    m_now = std::max(m_now, until);
}

void HeadlessBackend::timerChanged(Timer& timer) {
    std::erase_if(m_schedules, [&](const Schedule& s) { return s.timer == &timer; });
    Form* form = timer.form();
    if (timer.enabled() && timer.interval() > 0 && form && form->isLoaded())
        m_schedules.push_back({&timer, m_now + timer.interval()});
}

void HeadlessBackend::forgetTimersOf(const Form& form) {
    std::erase_if(m_schedules, [&](const Schedule& s) { return s.timer->form() == &form; });
}

} // namespace platform
