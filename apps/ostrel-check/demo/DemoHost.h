#pragma once
// The demo's host: a configured panel with the component loaded, reading its variables from the
// line's controller and calling the component for the stops the line plays.

#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/ControllerPanelHost.h"
#include "ostrel-check/DemoController.h"
#include "ostrel-check/HostJournal.h"
#include "ostrel-check/HostScreenPainter.h"
#include "ostrel-check/PanelOptions.h"

#include <chrono>
#include <memory>

namespace player {

class DemoHost {
  public:
    // Reads the controller of `link`, which outlives it, once its status words have come
    // (ControllerSilent when they do not).
    // With a journal that is on, the host's reads and calls are kept in it.
    DemoHost(const PlayerHost::BackendFactory& makeBackend, const PanelOptions& panel,
             const ControllerLink& link, HostJournal* journal = nullptr);

    // Lets the panel act until `to` (milliseconds since the start), in slices of the backend's time
    // that keep pace with the clock, as the controller does.
    void runUntil(int64_t to);
    // On a backend whose time passes by itself: the host's calls due until `to` (milliseconds since
    // the controller started), without waiting. A call may wait for the operator and the backend's
    // loop call this again meanwhile; each call is made once, in order of its time.
    void actUntil(int64_t to);
    // Milliseconds since the controller started.
    int64_t sinceStart() const;

    // The panel's next language (de, en, ar, then de again): the window's labels follow at once, the
    // host screen with them, and an arrow on a screen now mirrored is pointed at again.
    void switchLanguage();
    // From now on each stop after the first shows in the next language.
    void cycleLanguageAtEachStop() { m_languageCycle = true; }

    const HostScreenState& screen() const { return m_screen; }
    ostrel::CheckForm* window() { return m_library.existingWindow(); }
    PlayerHost& host() { return m_host; }
    ScenarioBackend& backend() { return m_host.scenarioBackend(); }
    int64_t now() const { return m_now; }

  private:
    void act(const HostAction& action);
    // Puts the arrow at the stop's station and tells the component with ShowMe or Werte.
    void pointAt(int stop, const char* method);

    const ControllerLink& m_link;
    PanelOptions m_panel;
    ControllerPanelHost m_host;
    ostrel::LoadedLibrary m_library;
    std::shared_ptr<platform::Dispatchable> m_check;
    HostScreenState m_screen;
    int64_t m_now{0};
    int m_stop{-1}; // the stop the window shows, -1 while the line runs
    bool m_languageCycle{false};
};

} // namespace player
