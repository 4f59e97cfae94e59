#pragma once
// The panel's own loop on Wayland, as a toolkit's is: one poll over the connection and the backend's
// descriptors until the backend's next deadline; the panel reads and dispatches its own queue (the
// display's default one), the backend its own through its LoopSource. It is the backend's nested
// loop too, so the panel goes on answering the compositor while a message box waits.

#include "platform/toolkit/LoopSource.h"
#include "platform/toolkit/NestedLoop.h"

#include <chrono>
#include <optional>
#include <vector>

struct wl_display;

namespace player {

class WaylandPanelLoop : public platform::NestedLoop {
  public:
    WaylandPanelLoop(wl_display* display, platform::LoopSource& source);

    void runFor(int milliseconds);
    // The panel's events that are queued already.
    void dispatchQueued();

    // NestedLoop
    void run() override;
    void quit() override;

  private:
    using Clock = std::chrono::steady_clock;
    void iterate(std::optional<Clock::time_point> until);
    bool connected() const;

    wl_display* m_display;
    platform::LoopSource& m_source;
    std::vector<bool> m_quit; // one for each run() on the stack, innermost last
};

} // namespace player
