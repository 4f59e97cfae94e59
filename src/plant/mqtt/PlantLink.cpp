#include "plant/mqtt/PlantLink.h"

#include "plant/journal/SqliteDatabase.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
// How long the broker's own resend of an event after a reconnect is waited for before it is sent anew.
constexpr auto kResendAfter = std::chrono::seconds(5);
constexpr std::chrono::milliseconds kRetryFirst{250}, kRetryLongest{5000};
// Kept by the broker for a week after the panel goes away, so its unacknowledged messages survive.
constexpr uint32_t kSessionExpirySeconds = 7 * 24 * 3600;

// The library's texts end in a full stop; ours go on after them.
std::string words(const char* text) {
    std::string out = text ? text : "";
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

struct PlantLink::Worker {
    PlantSettings settings;
    SqliteDatabase db;
    Report report;
    mosquitto* client{nullptr};
    int wakeFd{-1};
    std::atomic<bool> stopping{false};
    std::atomic<bool> isConnected{false};
    std::atomic<long> acked{0};
    std::string lastProblem;
    bool connecting{false};
    Clock::time_point nextTry{};
    Clock::duration retry{kRetryFirst};
    struct InFlight {
        int64_t event;
        int mid;
        std::string stateAfter;
        Clock::time_point sentAt;
    };
    std::optional<InFlight> inFlight;
    std::set<int> ackedMids; // with their reason codes below
    std::map<int, int> reasons;
    std::string state; // the retained state to publish after the next (re)connection
    std::thread thread;

    Worker(PlantSettings s, const std::string& file, Report r)
        : settings(std::move(s)), db(file, SqliteDatabase::Mode::ReadWrite), report(std::move(r)) {
        db.setBusyTimeout(2000);
        initialiseOnce();
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        client = mosquitto_new(settings.client().c_str(), false, this);
        if (!client || wakeFd < 0) throw std::runtime_error("cannot start the plant link: out of memory");
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        std::string offline = R"({"online":false})";
        mosquitto_will_set_v5(client, settings.stateTopic().c_str(), static_cast<int>(offline.size()),
                              offline.data(), 1, true, nullptr);
        if (!settings.username.empty())
            mosquitto_username_pw_set(client, settings.username.c_str(),
                                      settings.password.empty() ? nullptr : settings.password.c_str());
        if (!settings.caFile.empty()) {
            int rc =
                mosquitto_tls_set(client, settings.caFile.c_str(), nullptr,
                                  settings.certFile.empty() ? nullptr : settings.certFile.c_str(),
                                  settings.keyFile.empty() ? nullptr : settings.keyFile.c_str(), nullptr);
            if (rc != MOSQ_ERR_SUCCESS)
                throw std::runtime_error("the plant settings' TLS files cannot be used (" +
                                         words(mosquitto_strerror(rc)) +
                                         "); check cafile, certfile, keyfile");
        }
        mosquitto_connect_v5_callback_set(client,
                                          [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
                                              static_cast<Worker*>(self)->connected(rc);
                                          });
        mosquitto_disconnect_v5_callback_set(client,
                                             [](mosquitto*, void* self, int rc, const mosquitto_property*) {
                                                 static_cast<Worker*>(self)->disconnected(rc);
                                             });
        mosquitto_publish_v5_callback_set(
            client, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
                auto* worker = static_cast<Worker*>(self);
                worker->ackedMids.insert(mid);
                worker->reasons[mid] = reason;
            });
        state = stateOfLastSent();
        thread = std::thread([this] { run(); });
    }

    ~Worker() {
        stopping = true;
        wake();
        if (thread.joinable()) thread.join();
        mosquitto_destroy(client);
        close(wakeFd);
    }

    void wake() const {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    void tell(const std::string& problem) {
        // Once per new problem: a broker that stays away is not told of at every try.
        if (problem == lastProblem) return;
        lastProblem = problem;
        if (report) report(problem);
    }

    std::string where() const { return settings.host + ":" + std::to_string(settings.brokerPort()); }

    void backOff() {
        nextTry = Clock::now() + retry;
        retry = std::min<Clock::duration>(retry * 2, kRetryLongest);
    }

    void connected(int rc) {
        connecting = false;
        if (rc != 0) {
            backOff(); // a broker that refuses is not asked again at once
            tell("the broker " + where() + " refused the panel: " + words(mosquitto_reason_string(rc)) +
                 (rc == MQTT_RC_NOT_AUTHORIZED || rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD
                      ? "; check username and password in the plant settings"
                      : ""));
            return;
        }
        isConnected = true;
        retry = kRetryFirst;
        lastProblem.clear();
        publishState(state);
        if (inFlight) inFlight->sentAt = Clock::now(); // the library sends it again; wait for that
    }

    void disconnected(int rc) {
        bool was = isConnected.exchange(false);
        connecting = false;
        if (was && rc != 0 && !stopping)
            tell("the connection to the broker " + where() + " was lost; events wait in the journal");
        nextTry = Clock::now() + retry;
    }

    std::string stateOfLastSent() {
        auto last = db.prepare("SELECT kind, payload FROM events WHERE sent = 1 ORDER BY id DESC LIMIT 1");
        std::string kind, payload;
        if (last->step()) {
            kind = last->text(0);
            payload = last->text(1);
        }
        last->reset();
        return stateAfter(kind, payload);
    }

    static std::string stateAfter(const std::string& kind, const std::string& payload) {
        nlohmann::json state = {{"online", true}, {"stop", nullptr}};
        if (!payload.empty() && kind != "close") {
            nlohmann::json event = nlohmann::json::parse(payload, nullptr, false);
            if (!event.is_discarded() && event.contains("stop")) state["stop"] = event["stop"];
        }
        return state.dump();
    }

    void publishState(const std::string& text) {
        mosquitto_publish_v5(client, nullptr, settings.stateTopic().c_str(), static_cast<int>(text.size()),
                             text.data(), 1, true, nullptr);
    }

    void tryConnect() {
        if (Clock::now() < nextTry) return;
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
        // Blocking, on this thread: the panel's thread never waits for it.
        int rc = mosquitto_connect_bind_v5(client, settings.host.c_str(), settings.brokerPort(),
                                           settings.keepAlive, nullptr, properties);
        mosquitto_property_free_all(&properties);
        if (rc == MOSQ_ERR_SUCCESS) {
            connecting = true;
            return;
        }
        std::string why = words(rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc));
        if (rc == MOSQ_ERR_TLS)
            why += "; check the broker's certificate against cafile, and certfile and keyfile";
        tell("cannot reach the broker " + where() + ": " + why + "; events wait in the journal");
        backOff();
    }

    void serviceOutbox() {
        if (inFlight && ackedMids.count(inFlight->mid)) {
            int reason = reasons[inFlight->mid];
            ackedMids.erase(inFlight->mid);
            reasons.erase(inFlight->mid);
            bool refused = reason >= 0x80 && reason != MQTT_RC_NO_MATCHING_SUBSCRIBERS;
            if (refused)
                tell("the broker refused event " + std::to_string(inFlight->event) + ": " +
                     words(mosquitto_reason_string(reason)) + "; it stays in the journal, marked refused");
            db.prepare("UPDATE events SET sent = ? WHERE id = ?")
                ->bind(1, int64_t{refused ? 2 : 1})
                .bind(2, inFlight->event)
                .run();
            if (!refused) {
                ++acked;
                state = inFlight->stateAfter;
                publishState(state);
            }
            inFlight.reset();
        }
        if (!isConnected) return;
        if (inFlight && Clock::now() - inFlight->sentAt < kResendAfter) return;
        auto next = db.prepare("SELECT id, kind, payload FROM events WHERE sent = 0 ORDER BY id LIMIT 1");
        if (!next->step()) return;
        int64_t event = next->integer(0);
        std::string kind = next->text(1), payload = next->text(2);
        next->reset();
        int mid = 0;
        int rc = mosquitto_publish_v5(client, &mid, settings.stopTopic().c_str(),
                                      static_cast<int>(payload.size()), payload.data(), 1, false, nullptr);
        if (rc == MOSQ_ERR_SUCCESS) {
            inFlight = InFlight{event, mid, stateAfter(kind, payload), Clock::now()};
        } else if (rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_OVERSIZE_PACKET) {
            tell("event " + std::to_string(event) +
                 " is larger than the broker takes; it stays in the journal");
            db.prepare("UPDATE events SET sent = 2 WHERE id = ?")->bind(1, event).run();
        }
    }

    void run() {
        while (!stopping) {
            try {
                if (!isConnected && !connecting) tryConnect();
                serviceOutbox();
            } catch (const JournalError& error) {
                tell(error.what());
            }
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {mosquitto_socket(client), POLLIN, 0}};
            if (fds[1].fd >= 0 && mosquitto_want_write(client)) fds[1].events |= POLLOUT;
            int timeout = isConnected || connecting ? 1000 : 100;
            poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
            if (fds[0].revents & POLLIN) {
                uint64_t count;
                [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
            }
            if (fds[1].fd >= 0) {
                int rc = MOSQ_ERR_SUCCESS;
                if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) rc = mosquitto_loop_read(client, 1);
                if (rc == MOSQ_ERR_SUCCESS && (fds[1].revents & POLLOUT))
                    rc = mosquitto_loop_write(client, 1);
                if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(client);
                if (rc != MOSQ_ERR_SUCCESS && (isConnected || connecting)) disconnected(rc);
            }
        }
        if (isConnected) {
            std::string offline = R"({"online":false})";
            publishState(offline);
            for (int i = 0; i < 10 && mosquitto_want_write(client); ++i)
                mosquitto_loop_write(client, 1);
            mosquitto_disconnect_v5(client, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
            mosquitto_loop_write(client, 1);
        }
    }
};

PlantLink::PlantLink(PlantSettings settings, std::string journalFile, Report report)
    : m_worker(std::make_unique<Worker>(std::move(settings), journalFile, std::move(report))) {}

PlantLink::~PlantLink() = default;

void PlantLink::wake() {
    m_worker->wake();
}
long PlantLink::acknowledged() const {
    return m_worker->acked;
}
bool PlantLink::connected() const {
    return m_worker->isConnected;
}

} // namespace platform
