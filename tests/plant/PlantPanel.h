#pragma once
// A panel of the plant tests: the journal host with its plant link to a test's broker, the problems
// the link tells, and the journal's events as the plant is to receive them.

#include "Broker.h"
#include "JournalHost.h"
#include "SqliteProgram.h"
#include "plant/mqtt/PlantLink.h"

#include <nlohmann/json.hpp>

#include <mutex>

struct Problems {
    std::mutex lock;
    std::vector<std::string> told;
    platform::PlantLink::Report report() {
        return [this](const std::string& problem) {
            std::lock_guard hold(lock);
            told.push_back(problem);
        };
    }
    int count(const std::string& words) {
        std::lock_guard hold(lock);
        int n = 0;
        for (const std::string& problem : told)
            n += problem.find(words) != std::string::npos;
        return n;
    }
    bool mention(const std::string& words) { return count(words) > 0; }
    std::string all() {
        std::lock_guard hold(lock);
        std::string text;
        for (const std::string& problem : told)
            text += problem + "\n";
        return text;
    }
};

inline platform::PlantSettings plantSettings(const TestFolder& folder, int port,
                                             const std::string& extra = "") {
    std::string file = (folder / "plant.conf").string();
    std::ofstream(file) << "host = 127.0.0.1\nport = " << port << "\nline = line1\nmachine = m2\n" << extra;
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    return platform::readPlantSettings(file);
}

// The journal's events, in order, as the plant is to receive them.
inline std::vector<std::string> journalEvents(const std::string& file) {
    std::vector<std::string> payloads;
    std::stringstream all(sqliteProgram(file, "SELECT payload FROM events ORDER BY id"));
    for (std::string line; std::getline(all, line);)
        payloads.push_back(line);
    return payloads;
}

// The subscriber's messages with the broker's own redeliveries taken out: QoS 1 is at least once on
// the broker's side, so a broker killed before it saw the subscriber's acknowledgement sends again.
inline std::vector<std::string> firstDeliveries(const std::vector<std::string>& payloads) {
    std::vector<std::string> first;
    int64_t highest = 0;
    for (const std::string& payload : payloads) {
        int64_t id = nlohmann::json::parse(payload)["event"];
        if (id <= highest) continue;
        highest = id;
        first.push_back(payload);
    }
    return first;
}

inline void playStop(JournalHost& host, int first, int second) {
    host.setWords(first, first);
    host.show();
    host.setWords(first | second, first | second);
    host.tick();
    host.setWords(second, first | second);
    host.tick();
    host.close();
}

struct Panel {
    Panel(const TestFolder& folder, int port, Problems& problems, const std::string& extra = "")
        : file((folder / "stops.journal").string()), host(file),
          link(plantSettings(folder, port, extra), file, problems.report()) {
        host.watch->journal().onEvent([this] { link.wake(); });
    }
    std::string file;
    JournalHost host;
    platform::PlantLink link;
};
