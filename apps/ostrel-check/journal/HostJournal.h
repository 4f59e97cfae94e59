#pragma once
// What a host of ostrel-check switches on beside the component with --journal FILE: the stop journal
// fed by its calls and its variable reads, and with --plant SETTINGS its events to an MQTT broker.
// Problems are told on `err` and the panel goes on; a journal that cannot be opened leaves the host
// without one.

#include "plant/journal/JournalWatch.h"
#include "plant/mqtt/PlantLink.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace CLI {
class App;
}

namespace ostrel {
class LoadedLibrary;
}

namespace player {

struct HostJournalOptions {
    std::string journal; // FILE; empty: no journal
    std::string plant;   // the plant settings' file; empty: no events to a broker
};

void addHostJournalOptions(CLI::App& command, HostJournalOptions& options);

class HostJournal {
  public:
    HostJournal(const HostJournalOptions& options, std::ostream& err);
    ~HostJournal();

    bool on() const { return m_watch != nullptr; }
    // The variables the component reads, and its object as the host calls it; unchanged when off.
    std::shared_ptr<platform::VariableService> variables(std::shared_ptr<platform::VariableService> inner);
    // The causes' texts come from the library's window as it shows them.
    std::shared_ptr<platform::Dispatchable> check(std::shared_ptr<platform::Dispatchable> inner,
                                                  ostrel::LoadedLibrary& library);

  private:
    std::ostream& m_err;
    std::shared_ptr<platform::JournalWatch> m_watch;
    std::unique_ptr<platform::PlantLink> m_plant;
};

} // namespace player
