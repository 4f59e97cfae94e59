#pragma once
// The demo's host: a configured panel with the component loaded, driven by the simulated machine.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "ostrel-check/DemoController.h"
#include "ostrel-check/DemoOptions.h"
#include "ostrel-check/HostScreenPainter.h"
#include "ostrel-check/PlayerHost.h"

#include <memory>

namespace player {

class DemoHost {
  public:
    DemoHost(const PlayerHost::BackendFactory& makeBackend, const PanelOptions& panel);

    // Lets the machine and the panel act until `to` (milliseconds since the start), in slices of
    // the backend's time.
    void runUntil(int64_t to);

    const HostScreenState& screen() const { return m_screen; }
    ostrel::CheckForm* window() { return m_library.existingWindow(); }
    PlayerHost& host() { return m_host; }
    ScenarioBackend& backend() { return m_host.scenarioBackend(); }
    int64_t now() const { return m_now; }

  private:
    void publish(const WordChange& change);
    void act(const HostAction& action);

    PanelOptions m_panel;
    PlayerHost m_host;
    ostrel::LoadedLibrary m_library;
    std::shared_ptr<platform::Dispatchable> m_check;
    HostScreenState m_screen;
    int64_t m_now{0};
};

} // namespace player
