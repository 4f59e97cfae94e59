// The plant link under load: 200 simulated panels play stop scripts at random phases, each with its
// own stop journal and its own link, against one local mosquitto that is restarted in the middle of
// the run. A subscriber in this process receives the events. Printed: the events per second held,
// the latency from a status word's change (the read that saw it) to the subscriber, memory per
// panel, the longest host call (the panel's thread must not wait on the broker), and events lost.

#include "PhaseSeed.h"

#include "plant/journal/SqliteDatabase.h"
#include "plant/journal/StopJournal.h"
#include "plant/journal/UtcTime.h"
#include "plant/mqtt/PlantLink.h"

#include <mosquitto.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <set>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// OSTREL_LOAD_PANELS asks how many panels one broker holds.
const int kPanels = std::getenv("OSTREL_LOAD_PANELS") ? std::atoi(std::getenv("OSTREL_LOAD_PANELS")) : 200;
// Unset, the run plays for 30 seconds. The text goes through atoi, so one that is no number gives
// 0.
const auto kRun = std::chrono::seconds(
    std::getenv("OSTREL_LOAD_SECONDS") ? std::atoi(std::getenv("OSTREL_LOAD_SECONDS")) : 30);
// Whole seconds, so the half is rounded down: 30 gives 15, and 31 gives 15 as well.
const auto kRestartAt = kRun / 2;
// Both the time between two ticks of a panel and the range its phase is drawn from, so the phases
// spread over one whole tick.
constexpr int kTickMs = 500;

// Binds to port 0 on the loopback address, so that the kernel picks an unused port, and reads the
// choice back with getsockname. The socket is closed before the return, because the broker has to
// bind the same port itself.
int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// A connection made and dropped at once: it tells whether something listens on the port, not that
// an MQTT session would be granted.
bool accepting(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// Takes the number behind the six characters of "VmRSS:"; stol skips the blanks before it and
// stops at the unit, so "VmRSS:  51200 kB" gives 51200. Without such a line the answer is 0.
long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Owns the mosquitto process. The port is chosen once, when the object is made, so a restarted
// broker comes back where the links and the subscriber look for it.
struct Broker {
    std::filesystem::path folder;
    int port{freePort()};
    pid_t pid{-1};
    explicit Broker(std::filesystem::path f) : folder(std::move(f)) {
        // The temporary stream closes the file at the end of this statement, before start() has
        // the broker read it. Naming the current user matters when run as root, where mosquitto
        // would otherwise change to a user of its own that may not write here. Persistence carries
        // sessions and queued messages over the restart.
        std::ofstream(folder / "broker.conf") << "listener " << port << " 127.0.0.1\nallow_anonymous true\n"
                                              << "user " << getpwuid(getuid())->pw_name << "\n"
                                              << "persistence true\npersistence_location " << folder.string()
                                              << "/\nmax_queued_messages 100000\n";
        start();
    }
    // Forks the broker and returns once its port accepts, or after 500 tries of 10 ms, about 5
    // seconds. It reports nothing either way, so main() asks accepting() itself after the first
    // start.
    void start() {
        pid = fork();
        if (pid == 0) {
            FILE* log = std::fopen((folder / "broker.log").c_str(), "a");
            if (log) {
                dup2(fileno(log), 1);
                dup2(fileno(log), 2);
            }
            execlp("mosquitto", "mosquitto", "-c", (folder / "broker.conf").c_str(), nullptr);
            // Reached only when mosquitto could not be executed. _exit ends the child without
            // running the exit handlers or flushing the streams it inherited from the parent.
            _exit(127);
        }
        for (int i = 0; i < 500 && !accepting(port); ++i)
            std::this_thread::sleep_for(10ms);
    }
    // A restart as an operator does it: the broker saves its sessions and stops.
    void stop() {
        // Needed because kill() with -1 signals every process this user may signal. Since pid goes
        // back to -1 below, a second call, such as the destructor's after an explicit stop, does
        // nothing.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // Waits for the process to be gone, so its sessions are on disk and its port is released
        // before start() can run again.
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Broker() { stop(); }
};

// Filled by the listener's thread in onMessage and read by main(), so both take the lock.
struct Received {
    std::mutex lock;
    std::map<std::string, std::vector<int64_t>> events; // per machine, in arrival order
    std::vector<double> latencies;                      // milliseconds, first deliveries
    // The last event number accepted for each topic; a new topic starts at 0, below the first
    // event's 1.
    std::map<std::string, int64_t> highest;
    long duplicates{0};
};

// Runs on the listener's thread, inside mosquitto_loop. The clock is read first, so that neither
// the parsing nor a wait for the lock counts as latency.
void onMessage(mosquitto*, void* self, const mosquitto_message* message) {
    int64_t now = platform::systemMilliseconds();
    auto* received = static_cast<Received*>(self);
    std::string topic = message->topic;
    // The payload is given as a range because it need not end in a zero byte. With exceptions off,
    // text that is no JSON comes back as discarded instead of throwing through the C library.
    nlohmann::json event = nlohmann::json::parse(
        static_cast<const char*>(message->payload),
        static_cast<const char*>(message->payload) + message->payloadlen, nullptr, false);
    if (event.is_discarded()) return;
    int64_t id = event["event"];
    std::lock_guard hold(received->lock);
    int64_t& highest = received->highest[topic];
    // Numbers rise within a topic, so one that is not above the highest has been seen before.
    // After 1, 2, 3 a second 3 counts as a duplicate and adds neither an event nor a latency.
    if (id <= highest) {
        ++received->duplicates; // the broker's redelivery (QoS 1 is at least once)
        return;
    }
    highest = id;
    received->events[topic].push_back(id);
    // The event's time is that of the read that saw the change.
    std::string time = event["time"];
    // An unreadable time costs only the latency sample; the event itself is already counted.
    if (auto at = platform::parseUtc(time)) received->latencies.push_back(static_cast<double>(now - *at));
}

// A panel's stop script: running, then a stop whose trigger and current bits change at some reads.
struct Panel {
    // Declared before the link, so the link is destroyed first and the journal after it.
    std::unique_ptr<platform::StopJournal> journal;
    std::unique_ptr<platform::PlantLink> link;
    std::mt19937 random;
    int phaseMs{0};
    int64_t nextTick{0};
    int ticksLeft{0};
    bool stopped{false};
    uint16_t current{0}, trigger{0};

    // One read of the panel's words, every 500 ms. ticksLeft counts down to the next change of
    // state, and the tick that brings it to 0 makes the change. A stop given 4 ticks sees the
    // words on three more reads and closes on the fourth, 2 seconds after it began.
    void tick() {
        if (--ticksLeft > 0) {
            if (stopped) {
                // A cause now and then rises or falls while the machine stands.
                if (random() % 3 == 0) current ^= static_cast<uint16_t>(1U << (random() % 8));
                // Both words are handed over on each read of a standing machine, changed or not,
                // as a polling panel would do. The trigger stays what it was when the stop began.
                journal->sawWord(platform::StatusWord::Current, current);
                journal->sawWord(platform::StatusWord::Trigger, trigger);
            }
            return;
        }
        if (!stopped) {
            stopped = true;
            // 4 to 8 ticks, so a stop lasts 2 to 4 seconds; the running time drawn below is 2 to 6
            // ticks, 1 to 3 seconds.
            ticksLeft = 4 + static_cast<int>(random() % 5);
            trigger = static_cast<uint16_t>(1U << (random() % 8));
            // The stop begins with its trigger as the only current cause; later ticks flip one of
            // the low eight bits at a time.
            current = trigger;
            journal->beginStop({"2", 2, 400, 300, static_cast<int16_t>(random() % 50)});
            journal->sawWord(platform::StatusWord::Current, current);
            journal->sawWord(platform::StatusWord::Trigger, trigger);
            // Eight texts, as many as there are bits the script can set.
            journal->commitStop({"Stop bei Einrichten", "Endstellung", "Positionierter Schnellhalt",
                                 "Schnellhalt", "Sicherheitskreis", "Not-Aus-Kreis", "Watchdog-Fehler",
                                 "IO-Fehler"});
        } else {
            stopped = false;
            ticksLeft = 2 + static_cast<int>(random() % 5);
            journal->closeStop();
        }
    }
};

// Only prints; the exit status is decided separately at the end of main(). A bound of NAN marks a
// figure that is shown without being judged.
void row(const char* figure, double value, double bound, bool lowerIsBetter = true) {
    bool holds = std::isnan(bound) || (lowerIsBetter ? value <= bound : value >= bound);
    if (std::isnan(bound))
        std::printf("%-64s | %10.3f | %8s | %s\n", figure, value, "-", "(for comparison)");
    else
        std::printf("%-64s | %10.3f | %8.3f | %s\n", figure, value, bound, holds ? "yes" : "NO");
}

} // namespace

int main() {
    // Links write to sockets whose broker has gone away. Ignoring the signal turns that into an
    // error return instead of the end of the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ostrel-plant-load-" + std::to_string(getpid()));
    // Process numbers come round again, so a folder kept by an earlier failed run may have this
    // name.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "journals");
    int status = 0;
    {
        // The block around the broker ends before the folder is removed, since the broker still
        // writes its sessions there when it is stopped.
        Broker broker(folder);
        if (!accepting(broker.port)) {
            std::fprintf(stderr, "plant load: mosquitto did not start; see %s\n",
                         (folder / "broker.log").c_str());
            return 1;
        }
        mosquitto_lib_init();
        Received received;
        // Not a clean session: under this fixed name the broker keeps the subscription and queues
        // QoS 1 messages while the subscriber is away, which the count of lost events depends on.
        mosquitto* subscriber = mosquitto_new("plant-load-subscriber", false, &received);
        mosquitto_message_callback_set(subscriber, onMessage);
        mosquitto_connect_callback_set(subscriber, [](mosquitto* m, void*, int rc) {
            if (rc == 0) mosquitto_subscribe(m, nullptr, "load/+/+/stop", 1);
        });
        mosquitto_connect(subscriber, "127.0.0.1", broker.port, 30);
        // Its own loop, which connects again as soon as the broker is back.
        std::atomic<bool> listening{true};
        std::thread listener([&] {
            while (listening) {
                if (mosquitto_loop(subscriber, 100, 1) != MOSQ_ERR_SUCCESS) {
                    std::this_thread::sleep_for(100ms);
                    mosquitto_reconnect(subscriber);
                }
            }
        });
        // Time for the connection and the subscription to be made before the first panel can
        // publish.
        std::this_thread::sleep_for(300ms);

        long before = residentKilobytes();
        std::vector<Panel> panels(kPanels);
        std::mt19937 seed(bench::phaseSeed("plant load"));
        std::atomic<long> linkProblems{0}; // the restart is told by every link; counted, not printed
        for (int i = 0; i < kPanels; ++i) {
            Panel& panel = panels[static_cast<size_t>(i)];
            std::string file = (folder / "journals" / ("panel-" + std::to_string(i) + ".journal")).string();
            // The journal opens the file first; the link below is given the same path and reads
            // the events from there.
            panel.journal = std::make_unique<platform::StopJournal>(file);
            platform::PlantSettings settings;
            settings.port = broker.port;
            settings.topicPrefix = "load";
            // Twenty panels to a line: 0 to 19 are line0, and 200 panels make ten lines. The
            // machine's number is unique over all lines, so each panel has a topic of its own.
            settings.line = "line" + std::to_string(i / 20);
            settings.machine = "m" + std::to_string(i);
            panel.link = std::make_unique<platform::PlantLink>(settings, file,
                                                               [&](const std::string&) { ++linkProblems; });
            // The callback holds a bare pointer to the link, so the journal must not be written to
            // once the link is gone.
            panel.journal->onEvent([link = panel.link.get()] { link->wake(); });
            panel.random.seed(seed());
            panel.phaseMs = static_cast<int>(seed() % kTickMs);
            panel.ticksLeft = 1 + static_cast<int>(seed() % 6);
        }
        long after = residentKilobytes();

        // The panels' thread: each panel reads its words at its own phase of the 500 ms tick.
        auto start = Clock::now();
        for (Panel& panel : panels)
            panel.nextTick = panel.phaseMs;
        double longestCall = 0, longestWhileAway = 0;
        bool restarted = false;
        std::atomic<bool> away{false};
        std::thread restart;
        while (Clock::now() - start < kRun) {
            int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
            for (Panel& panel : panels) {
                if (panel.nextTick > now) continue;
                auto callStart = Clock::now();
                panel.tick();
                double took = std::chrono::duration<double, std::milli>(Clock::now() - callStart).count();
                longestCall = std::max(longestCall, took);
                if (away) longestWhileAway = std::max(longestWhileAway, took);
                // Added to the planned time, not to the present one, so a late tick does not shift
                // the phase: 137, 637, 1137 and so on.
                panel.nextTick += kTickMs;
            }
            if (!restarted && Clock::now() - start > kRestartAt) {
                restarted = true;
                // Stopped from another thread: this one goes on playing the panels.
                restart = std::thread([&broker, &away] {
                    broker.stop();
                    // True only between the broker's end and its new start, about 2 seconds, so
                    // calls made while it is still shutting down count towards the general longest
                    // call alone.
                    away = true;
                    std::this_thread::sleep_for(2s);
                    away = false;
                    broker.start();
                });
            }
            std::this_thread::sleep_for(5ms);
        }
        // The broker must be up again before the wait for outstanding events starts. A run too
        // short to reach the restart has no thread to join.
        if (restart.joinable()) restart.join();
        for (Panel& panel : panels)
            if (panel.stopped) panel.journal->closeStop();
        // Taken before the wait for stragglers, so the rate is per second of play.
        double runSeconds = std::chrono::duration<double>(Clock::now() - start).count();

        // Everything the journals hold must arrive.
        long journalled = 0;
        for (int i = 0; i < kPanels; ++i) {
            std::string file = (folder / "journals" / ("panel-" + std::to_string(i) + ".journal")).string();
            platform::SqliteDatabase db(file, platform::SqliteDatabase::Mode::ReadOnly);
            journalled += db.integer("SELECT count(*) FROM events");
        }
        auto received_count = [&] {
            std::lock_guard hold(received.lock);
            long got = 0;
            for (auto& [topic, ids] : received.events)
                got += static_cast<long>(ids.size());
            return got;
        };
        // Events still missing after 60 seconds are counted as lost.
        auto giveUp = Clock::now() + 60s;
        while (received_count() < journalled && Clock::now() < giveUp)
            std::this_thread::sleep_for(50ms);
        long sent = 0;
        for (Panel& panel : panels)
            sent += panel.link->acknowledged();
        std::lock_guard hold(received.lock);
        long got = 0, outOfOrder = 0;
        for (auto& [topic, ids] : received.events) {
            got += static_cast<long>(ids.size());
            // Numbers must run 1, 2, 3 without a gap. If 4 of 10 is missing, 5 to 10 each stand
            // one place early and count 6, and the lost event adds 1: the figure is 7, and
            // anything above 0 fails.
            for (size_t k = 0; k < ids.size(); ++k)
                if (ids[k] != static_cast<int64_t>(k + 1)) ++outOfOrder;
        }
        std::vector<double> latencies = received.latencies;
        std::sort(latencies.begin(), latencies.end());
        double median = latencies.empty() ? NAN : latencies[latencies.size() / 2];
        double longest = latencies.empty() ? NAN : latencies.back();
        std::printf("plant load: %d panels, %.1f s, broker restarted at %lld s; %ld events journalled, %ld "
                    "acknowledged, %ld received, %ld redelivered by the broker\n",
                    kPanels, runSeconds, static_cast<long long>(kRestartAt.count()), journalled, sent, got,
                    received.duplicates);
        std::printf("\n%-64s | %10s | %8s | %s\n", "figure", "value", "bound", "holds");
        row(("plant load: events per second held (" + std::to_string(kPanels) + " panels)").c_str(),
            static_cast<double>(got) / runSeconds, NAN);
        row("plant load: latency word change to subscriber, median ms", median, 50);
        row("plant load: latency, longest ms (the restart's gap included)", longest, NAN);
        row("plant load: memory per simulated panel, KiB", static_cast<double>(after - before) / kPanels,
            512);
        row("plant load: longest host call while panels play, ms", longestCall, 50);
        row("plant load: longest host call while the broker is away, ms", longestWhileAway, 50);
        row("plant load: events lost or out of order across the broker restart",
            static_cast<double>(journalled - got + outOfOrder), 0);
        std::printf("\n");
        if (median > 50 || journalled != got || outOfOrder || longestCall > 50 || longestWhileAway > 50)
            status = 1;
        listening = false;
        listener.join();
        mosquitto_destroy(subscriber);
        // Ends the links while linkProblems, which their callbacks count in, still exists; it was
        // declared after the panels and would otherwise go first.
        panels.clear();
    }
    if (status == 0)
        std::filesystem::remove_all(folder);
    else
        std::fprintf(stderr, "plant load: the broker's log and the journals are kept in %s\n",
                     folder.c_str());
    return status;
}
