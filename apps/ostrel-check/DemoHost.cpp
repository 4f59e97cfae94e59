/*
 * Plays the simulated machine against the component on a configured panel. Time moves in slices:
 * the status words due are stored, the host's calls are made through the component's dispatch
 * interface, and then the backend advances. The screen state is updated along the way for whoever
 * paints it.
 */
#include "ostrel-check/DemoHost.h"

#include "ostrel-check/PanelSetup.h"
#include "platform/runtime/Dispatchable.h"

#include <algorithm>
#include <array>

namespace player {

namespace {
constexpr const char* kMaschine = "2";
constexpr int64_t kSlice = 100;
} // namespace

DemoHost::DemoHost(const PlayerHost::BackendFactory& makeBackend, const PanelOptions& panel)
    : m_panel(panel), m_host(makeBackend, OSTREL_ASSETS_DIR), m_library(m_host) {
    configurePanel(m_host, panel);
    // The class must be registered before create can find it by its program ID.
    ostrel::registerCCheck(m_host.registry(), m_library);
    m_check = m_host.registry().create(ostrel::kCCheckProgId);
    m_screen.width = panel.resolution;
    m_screen.height = panelHeight(panel.resolution);
    m_screen.language = panel.language;
    publish({0, 0, 0});
}

void DemoHost::publish(const WordChange& change) {
    platform::KitVariables& variables = m_host.kit().store();
    variables.set(currentStateVariable(kMaschine), platform::Variant(change.current));
    variables.set(triggerVariable(kMaschine), platform::Variant(change.trigger));
    m_screen.trigger = change.trigger;
}

void DemoHost::act(const HostAction& action) {
    const DemoStop& stop = demoStops()[static_cast<size_t>(action.stop)];
    const Station& station = demoStations()[static_cast<size_t>(stop.station)];
    // Only the station is reset; the arrow keeps its last position, and -1 means that no station
    // is stopped.
    if (action.kind == HostAction::Close) {
        platform::callByName(*m_check, "CloseMe", {});
        m_screen.stoppedStation = -1;
        return;
    }
    m_screen.stoppedStation = stop.station;
    m_screen.arrowX = arrowX(station, m_screen.width);
    m_screen.arrowY = arrowY(station, m_screen.height);
    // By reference, as the panel's script passes its variables.
    std::array<platform::Variant, 5> arguments{platform::Variant(static_cast<int32_t>(m_screen.arrowX)),
                                               platform::Variant(static_cast<int32_t>(m_screen.arrowY)),
                                               platform::Variant(stop.faultNumber),
                                               platform::Variant(int16_t{2}), platform::Variant(kMaschine)};
    platform::callByName(*m_check, action.kind == HostAction::Show ? "ShowMe" : "Werte", arguments);
}

void DemoHost::runUntil(int64_t to) {
    while (m_now < to) {
        // The last slice is cut to end exactly at the target: runUntil(250) from 0 takes 100, 100
        // and 50 ms. Slices include their start but not their end, so the update at 300 ms happens
        // once, in the slice starting there.
        int64_t next = std::min(to, m_now + kSlice);
        // The controller publishes first; the panel reacts to what it sees.
        for (const WordChange& change : wordChangesBetween(m_now, next))
            publish(change);
        for (const HostAction& action : hostActionsBetween(m_now, next))
            act(action);
        m_host.scenarioBackend().advance(next - m_now);
        m_now = next;
        m_screen.clock = m_now;
    }
}

} // namespace player
