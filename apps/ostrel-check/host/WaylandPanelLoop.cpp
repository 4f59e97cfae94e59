#include "ostrel-check/WaylandPanelLoop.h"

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace player {

WaylandPanelLoop::WaylandPanelLoop(wl_display* display, platform::LoopSource& source)
    : m_display(display), m_source(source) {}

bool WaylandPanelLoop::connected() const {
    return wl_display_get_error(m_display) == 0;
}

void WaylandPanelLoop::runFor(int milliseconds) {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    do {
        iterate(until);
    } while (Clock::now() < until);
}

void WaylandPanelLoop::dispatchQueued() {
    if (connected()) wl_display_dispatch_pending(m_display);
}

void WaylandPanelLoop::run() {
    m_quit.push_back(false);
    while (!m_quit.back())
        iterate(std::nullopt);
    m_quit.pop_back();
}

void WaylandPanelLoop::quit() {
    if (!m_quit.empty()) m_quit.back() = true;
}

void WaylandPanelLoop::iterate(std::optional<Clock::time_point> until) {
    // The backend's dispatch may read the connection: never while the panel holds a prepared read.
    m_source.dispatch();
    if (!m_quit.empty() && m_quit.back()) return;
    bool reading = false;
    if (connected()) {
        while (wl_display_prepare_read(m_display) != 0)
            if (wl_display_dispatch_pending(m_display) < 0) break;
        reading = connected();
        if (reading && wl_display_flush(m_display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(m_display);
            reading = false;
        }
    }
    std::optional<Clock::time_point> wakeAt = m_source.nextDeadline();
    if (until) wakeAt = wakeAt ? std::min(*wakeAt, *until) : *until;
    int timeout = -1;
    if (wakeAt) {
        // Rounded up: waking a little before the deadline would only spin.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*wakeAt - Clock::now(), Clock::duration::zero()));
        timeout = static_cast<int>(std::min<long long>(wait.count(), std::numeric_limits<int>::max()));
    }
    std::vector<pollfd> watched;
    int connection = wl_display_get_fd(m_display);
    for (int descriptor : m_source.descriptors())
        // A broken connection stays readable: the wait is for the deadline and wake-ups then.
        if (descriptor != connection || reading) watched.push_back({descriptor, POLLIN, 0});
    poll(watched.data(), watched.size(), timeout);
    if (reading) {
        bool readable = std::any_of(watched.begin(), watched.end(), [&](const pollfd& watch) {
            return watch.fd == connection && (watch.revents & (POLLIN | POLLHUP | POLLERR));
        });
        if (readable)
            wl_display_read_events(m_display);
        else
            wl_display_cancel_read(m_display);
        dispatchQueued();
    }
    // What woke the poll (a timer's deadline among it) is handled now, not at the next round, which
    // a runFor ending at that deadline would never start.
    m_source.dispatch();
}

} // namespace player
