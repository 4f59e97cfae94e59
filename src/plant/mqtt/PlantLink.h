#pragma once
// Stop events to the plant over MQTT (libmosquitto, MQTT 5, QoS 1, a persistent session): its own
// thread reads the journal's unsent events and publishes them in order, one at a time, each marked
// sent when the broker acknowledges it; while the broker is away they wait in the journal. A retained
// .../state holds the current stop or none, and the last will marks the panel offline. The panel's
// thread only wakes it: it never waits on the network, and its end waits at most about 2 s for it.

#include "plant/mqtt/PlantSettings.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace platform {

class PlantLink {
  public:
    using Report = std::function<void(const std::string& problem)>; // called on the link's thread

    PlantLink(PlantSettings settings, std::string journalFile, Report report);
    // Tells the plant the panel goes offline, waits a moment for that, and stops; unsent events stay.
    // A thread held by the network (a name that does not resolve) is left to end on its own.
    ~PlantLink();
    PlantLink(const PlantLink&) = delete;
    PlantLink& operator=(const PlantLink&) = delete;

    // A new event is in the journal.
    void wake();
    // Events the broker has acknowledged since the start (for the tests and the load run).
    long acknowledged() const;
    bool connected() const;

  private:
    struct Worker;
    std::shared_ptr<Worker> m_worker;
    std::thread m_thread;
};

} // namespace platform
