/*
 * Plays the host's part against the component: it turns the time that has passed into show, update
 * and close calls and keeps the host screen's state in step with them. Both runUntil() and
 * actUntil() walk time in slices from m_now, fetch the actions of each slice and pass them to
 * act(). The first drives the backend and sleeps to the clock, the second only catches up with
 * time that passes by itself.
 */
#include "ostrel-check/DemoHost.h"

#include "ostrel-check/PanelSetup.h"
#include "platform/runtime/Dispatchable.h"
#include "platform/services/LanguageDatabase.h"

#include <algorithm>
#include <array>
#include <thread>

namespace player {

namespace {
constexpr int64_t kSlice = 100;
// Before the first call, so that the window starts up on the controller's values.
std::shared_ptr<platform::ModbusVariableService> answering(const ControllerLink& link) {
    link.waitForStatusWords(kFirstAnswerPatience);
    return link.variables();
}
} // namespace

// The wait for the controller sits in the initialiser list, so the panel host is not built before
// it ends. With a journal, m_check is replaced by the journal's object, and later calls go through
// that.
DemoHost::DemoHost(const PlayerHost::BackendFactory& makeBackend, const PanelOptions& panel,
                   const ControllerLink& link, HostJournal* journal)
    : m_link(link), m_panel(panel), m_host(makeBackend, panel.assets, answering(link)), m_library(m_host) {
    if (journal)
        m_host.watchVariables([journal](std::shared_ptr<platform::VariableService> inner) {
            return journal->variables(std::move(inner));
        });
    configurePanel(m_host, panel);
    ostrel::registerCCheck(m_host.registry(), m_library);
    m_check = m_host.registry().create(ostrel::kCCheckProgId);
    if (journal) m_check = journal->check(m_check, m_library);
    m_screen.width = panel.resolution;
    m_screen.height = panelHeight(panel.resolution);
    m_screen.language = panel.language;
}

void DemoHost::act(const HostAction& action) {
    if (action.kind == HostAction::Close) {
        platform::callByName(*m_check, "CloseMe", {});
        m_link.variables()->windowShown(false);
        m_stop = -1;
        m_screen.stoppedStation = -1;
        return;
    }
    // A Show at time 0 keeps the starting language. After a Close m_stop is -1, so the switch does
    // not call the component itself; ShowMe below follows with the arrow already placed for the
    // new direction.
    if (action.kind == HostAction::Show && m_languageCycle && action.at > 0) switchLanguage();
    // Fresh words for the window's first refresh.
    if (action.kind == HostAction::Show) m_link.variables()->windowShown(true);
    pointAt(action.stop, action.kind == HostAction::Show ? "ShowMe" : "Werte");
}

// The stop and the arrow are stored before the call, since the call may wait for the operator and
// run actUntil() again inside it.
void DemoHost::pointAt(int stop, const char* method) {
    const DemoStop& data = demoStops()[static_cast<size_t>(stop)];
    const Station& station = demoStations()[static_cast<size_t>(data.station)];
    m_stop = stop;
    m_screen.stoppedStation = data.station;
    m_screen.arrowX = arrowX(station, m_screen.width, m_screen.rightToLeft());
    m_screen.arrowY = arrowY(station, m_screen.height);
    // By reference, as the panel's script passes its variables.
    std::array<platform::Variant, 5> arguments{
        platform::Variant(static_cast<int32_t>(m_screen.arrowX)),
        platform::Variant(static_cast<int32_t>(m_screen.arrowY)), platform::Variant(data.faultNumber),
        platform::Variant(int16_t{2}), platform::Variant(kLineMaschine)};
    platform::callByName(*m_check, method, arguments);
}

void DemoHost::switchLanguage() {
    auto at = std::find(kPanelLanguages.begin(), kPanelLanguages.end(), m_screen.language);
    // An unknown language continues with the first entry; after the last one the index equals the
    // size and the modulo below brings it back to 0.
    size_t next = at == kPanelLanguages.end() ? 0 : static_cast<size_t>(at - kPanelLanguages.begin() + 1);
    std::string language = kPanelLanguages[next % kPanelLanguages.size()];
    m_host.kit().language().loadFile(platform::languageFilePath(m_panel.assets, language));
    bool wasMirrored = m_screen.rightToLeft();
    m_screen.language = language;
    // The arrow moves only when the reading direction changes: at width 1280 a station at x 0.25
    // goes from pixel 320 to 960.
    if (m_stop >= 0 && wasMirrored != m_screen.rightToLeft()) pointAt(m_stop, "Werte");
}

void DemoHost::actUntil(int64_t to) {
    while (m_now < to) {
        int64_t from = m_now;
        // Slices are half open, so an action on a boundary falls into one slice only: from 250 to
        // 420 they are [250, 350) and [350, 420).
        int64_t next = std::min(to, m_now + kSlice);
        // Before acting: a call nested in one of these goes on from here.
        m_now = next;
        m_screen.clock = m_now;
        for (const HostAction& action : hostActionsBetween(from, next))
            act(action);
    }
}

int64_t DemoHost::sinceStart() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_link.startedAt())
        .count();
}

void DemoHost::runUntil(int64_t to) {
    while (m_now < to) {
        int64_t next = std::min(to, m_now + kSlice);
        for (const HostAction& action : hostActionsBetween(m_now, next))
            act(action);
        // The backend gets exactly the slice's length. The sleep that follows aims at a moment
        // counted from the controller's start, so a slow slice is caught up by shorter sleeps
        // instead of delaying all later ones.
        m_host.scenarioBackend().advance(next - m_now);
        // A backend on virtual time is done at once; the controller's words change on the clock.
        std::this_thread::sleep_until(m_link.startedAt() + std::chrono::milliseconds(next));
        m_now = next;
        m_screen.clock = m_now;
        m_screen.notice = m_link.linkLost() ? "controller link lost" : "";
    }
}

} // namespace player
