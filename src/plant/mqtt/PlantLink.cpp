#include "plant/mqtt/PlantLink.h"

#include "plant/journal/SqliteDatabase.h"
#include "plant/mqtt/BrokerReach.h"
#include "plant/mqtt/PlantTls.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
constexpr milliseconds kRetryFirst{250}, kRetryLongest{60'000};
// Events on their way at once, in id order: a backlog of weeks goes out in minutes, not hours.
constexpr size_t kWindow = 16;
constexpr std::chrono::seconds kReachPatience{5}, kLongestAnswer{10};
// The panel's exit waits this long for the link, then leaves it to end on its own.
constexpr milliseconds kExitWithin{2000};
constexpr milliseconds kGoodbyeWithin{500};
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
    enum class Phase { Idle, Connecting, Connected };
    struct InFlight {
        int64_t event;
        int mid;
        std::string kind, payload;
        Clock::time_point sentAt;
        bool acked{false};
        int reason{0};
    };

    PlantSettings settings;
    SqliteDatabase db;
    std::unique_ptr<PlantTls> tls;
    mosquitto* client{nullptr};
    int wakeFd{-1};
    std::atomic<bool> stopping{false};
    std::atomic<bool> isConnected{false};
    std::atomic<long> acked{0};
    Phase phase{Phase::Idle};
    Clock::time_point nextTry{}, answerBy{};
    Clock::duration retry{kRetryFirst};
    std::deque<InFlight> inFlight; // in the order published
    // Acknowledged (sent = 1) or refused (2), not yet marked: marked without waiting for the panel's
    // write lock, several at once when it was held.
    std::vector<std::pair<int64_t, int64_t>> toMark;
    int64_t lastPublished{0};          // the highest event published (or refused) since the start
    std::set<int> stateMids;           // the retained states the broker has not acknowledged yet
    std::string lastKind, lastPayload; // the last event the broker took
    std::string state;                 // the retained state after it, made when it is published
    bool stateStale{false};
    bool stateDue{false};
    std::string opensslError; // the library's last OpenSSL error while connecting
    std::string lastProblem;
    std::mutex reportLock;
    Report report; // emptied when the link is gone before this thread ends
    std::mutex doneLock;
    std::condition_variable doneSignal;
    bool done{false};

    Worker(PlantSettings s, const std::string& file, Report r)
        : settings(std::move(s)), db(file, SqliteDatabase::Mode::ReadWrite), report(std::move(r)) {
        db.setBusyTimeout(0);
        // A sent mark lost with the power only sends that event again, which subscribers know by its id.
        db.exec("PRAGMA synchronous=NORMAL");
        initialiseOnce();
        if (!settings.caFile.empty()) tls = std::make_unique<PlantTls>(settings);
        stateOfLastSent();
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        client = mosquitto_new(settings.client().c_str(), false, this);
        if (!client || wakeFd < 0) {
            if (wakeFd >= 0) close(wakeFd);
            mosquitto_destroy(client);
            throw std::runtime_error("cannot start the plant link: out of memory");
        }
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        std::string offline = R"({"online":false})";
        mosquitto_will_set_v5(client, settings.stateTopic().c_str(), static_cast<int>(offline.size()),
                              offline.data(), 1, true, nullptr);
        if (!settings.username.empty())
            mosquitto_username_pw_set(client, settings.username.c_str(),
                                      settings.password.empty() ? nullptr : settings.password.c_str());
        if (tls) {
            mosquitto_int_option(client, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
            mosquitto_void_option(client, MOSQ_OPT_SSL_CTX, tls->context());
        }
        mosquitto_log_callback_set(client, [](mosquitto*, void* self, int level, const char* line) {
            if (level == MOSQ_LOG_ERR && std::strncmp(line, "OpenSSL Error", 13) == 0)
                static_cast<Worker*>(self)->sawOpensslError(line);
        });
        mosquitto_connect_v5_callback_set(client,
                                          [](mosquitto*, void* self, int rc, int, const mosquitto_property*) {
                                              static_cast<Worker*>(self)->connected(rc);
                                          });
        mosquitto_disconnect_v5_callback_set(client,
                                             [](mosquitto*, void* self, int rc, const mosquitto_property*) {
                                                 static_cast<Worker*>(self)->lost(rc);
                                             });
        mosquitto_publish_v5_callback_set(
            client, [](mosquitto*, void* self, int mid, int reason, const mosquitto_property*) {
                static_cast<Worker*>(self)->published(mid, reason);
            });
    }

    ~Worker() {
        mosquitto_destroy(client);
        close(wakeFd);
    }

    void wake() const {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd, &one, sizeof one);
    }

    // Asks the thread to end; false when it has not within `patience`.
    bool stop(milliseconds patience) {
        stopping = true;
        wake();
        std::unique_lock hold(doneLock);
        bool ended = doneSignal.wait_for(hold, patience, [this] { return done; });
        if (!ended) {
            // It is held by the network still; it may say nothing more once the link is gone.
            std::lock_guard silence(reportLock);
            report = nullptr;
        }
        return ended;
    }

    void tell(const std::string& problem) {
        // Once per new problem: a broker that stays away is not told of at every try.
        if (problem == lastProblem) return;
        lastProblem = problem;
        std::lock_guard hold(reportLock);
        if (report) report(problem);
    }

    std::string where() const { return settings.host + ":" + std::to_string(settings.brokerPort()); }

    void backOff() {
        nextTry = Clock::now() + retry;
        retry = std::min<Clock::duration>(retry * 2, kRetryLongest);
    }

    void sawOpensslError(const char* line) {
        // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed": the reason.
        std::string text = line;
        size_t colon = text.rfind(':');
        opensslError = colon == std::string::npos ? text : text.substr(colon + 1);
    }

    std::string noAnswer() const {
        return "it took the connection but gave no answer within " + std::to_string(answerWithin().count()) +
               " s; check that port is the broker's " + (tls ? "TLS" : "plain MQTT") + " listener";
    }

    // Why a connection ended before the broker answered, and what to do.
    std::string whyNotConnected(int rc) const {
        if (rc == MOSQ_ERR_KEEPALIVE) return noAnswer();
        if (tls && (rc == MOSQ_ERR_TLS || !opensslError.empty())) return tls->refusal(opensslError, where());
        if (rc == MOSQ_ERR_CONN_LOST)
            return std::string(
                       "the broker closed the connection before it answered; check that port is its ") +
                   (tls ? "TLS" : "plain MQTT") + " listener" +
                   (tls ? "" : " (a TLS listener needs cafile in the plant settings)");
        return words(rc == MOSQ_ERR_ERRNO ? std::strerror(errno) : mosquitto_strerror(rc));
    }

    void connected(int rc) {
        if (rc != 0) {
            phase = Phase::Idle;
            backOff(); // a broker that refuses is not asked again at once
            tell("the broker " + where() + " refused the panel: " + words(mosquitto_reason_string(rc)) +
                 (rc == MQTT_RC_NOT_AUTHORIZED || rc == MQTT_RC_BAD_USERNAME_OR_PASSWORD
                      ? "; check username and password in the plant settings"
                      : "") +
                 "; events wait in the journal");
            return;
        }
        phase = Phase::Connected;
        isConnected = true;
        retry = kRetryFirst;
        lastProblem.clear();
        publishState(currentState());
        // The library sends an event left unacknowledged again itself, marked as a repeat (DUP).
        for (InFlight& event : inFlight)
            event.sentAt = Clock::now();
    }

    void lost(int rc) {
        Phase was = phase;
        phase = Phase::Idle;
        isConnected = false;
        if (stopping) return;
        if (was == Phase::Connected) {
            nextTry = Clock::now() + retry;
            tell("the connection to the broker " + where() + " was lost; events wait in the journal");
        } else if (was == Phase::Connecting) {
            backOff();
            tell("cannot reach the broker " + where() + ": " + whyNotConnected(rc) +
                 "; events wait in the journal");
        }
    }

    void published(int mid, int reason) {
        if (stateMids.erase(mid)) return;
        for (InFlight& event : inFlight)
            if (event.mid == mid && !event.acked) {
                event.acked = true;
                event.reason = reason;
                return;
            }
    }

    // Ends the connection at once, for one that hangs: the library then reconnects as after a loss.
    void abandonConnection() {
        int s = mosquitto_socket(client);
        if (s >= 0) shutdown(s, SHUT_RDWR);
    }

    void stateOfLastSent() {
        auto last = db.statement("SELECT kind, payload FROM events WHERE sent = 1 ORDER BY id DESC LIMIT 1");
        if (last->step()) {
            lastKind = last->text(0);
            lastPayload = last->text(1);
        }
        stateStale = true;
    }

    const std::string& currentState() {
        if (stateStale) state = stateAfter(lastKind, lastPayload);
        stateStale = false;
        return state;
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
        int mid = 0;
        if (mosquitto_publish_v5(client, &mid, settings.stateTopic().c_str(), static_cast<int>(text.size()),
                                 text.data(), 1, true, nullptr) == MOSQ_ERR_SUCCESS)
            stateMids.insert(mid);
    }

    void tryConnect() {
        if (Clock::now() < nextTry) return;
        if (tls) tls->forget();
        opensslError.clear();
        BrokerReach reach = reachBroker(
            settings.host, settings.brokerPort(), wakeFd, [this] { return stopping.load(); }, kReachPatience);
        if (stopping) return;
        if (!reach.answered) {
            backOff();
            tell("cannot reach the broker " + where() + ": " + reach.why +
                 "; check host and port in the plant settings and that the broker runs; events wait in "
                 "the journal");
            return;
        }
        mosquitto_property* properties = nullptr;
        mosquitto_property_add_int32(&properties, MQTT_PROP_SESSION_EXPIRY_INTERVAL, kSessionExpirySeconds);
        // The address that answered just now, so that the library neither resolves nor waits again;
        // with TLS the name, which the certificate is checked against.
        const std::string& dial = tls ? settings.host : reach.address;
        int rc = mosquitto_connect_bind_v5(client, dial.c_str(), settings.brokerPort(), settings.keepAlive,
                                           nullptr, properties);
        mosquitto_property_free_all(&properties);
        if (rc == MOSQ_ERR_SUCCESS) {
            phase = Phase::Connecting;
            answerBy = Clock::now() + answerWithin();
            return;
        }
        backOff();
        tell("cannot reach the broker " + where() + ": " + whyNotConnected(rc) +
             "; events wait in the journal");
    }

    // A broker answers a connection well within its keep-alive time.
    std::chrono::seconds answerWithin() const {
        return std::min(std::chrono::seconds(settings.keepAlive), kLongestAnswer);
    }

    void checkAnswers() {
        auto now = Clock::now();
        if (phase == Phase::Connecting && now > answerBy) {
            phase = Phase::Idle;
            backOff();
            tell("cannot reach the broker " + where() + ": " + noAnswer() + "; events wait in the journal");
            abandonConnection();
        }
        // A broker holding an event this long gets a new connection, on which the library resends it.
        auto patience = std::chrono::seconds(3 * settings.keepAlive);
        if (phase == Phase::Connected && !inFlight.empty() && !inFlight.front().acked &&
            now - inFlight.front().sentAt > patience)
            abandonConnection();
    }

    // The acknowledged events at the front, in id order.
    void settleInFlight() {
        while (!inFlight.empty() && inFlight.front().acked) {
            InFlight& event = inFlight.front();
            bool refused = event.reason >= 0x80 && event.reason != MQTT_RC_NO_MATCHING_SUBSCRIBERS;
            if (refused)
                tell("the broker refused event " + std::to_string(event.event) + ": " +
                     words(mosquitto_reason_string(event.reason)) +
                     "; it stays in the journal, marked refused");
            else {
                lastKind = std::move(event.kind);
                lastPayload = std::move(event.payload);
                stateStale = true;
            }
            toMark.emplace_back(event.event, refused ? 2 : 1);
            inFlight.pop_front();
        }
    }

    void markSettled() {
        if (toMark.empty()) return;
        try {
            SqliteTransaction write(db);
            auto mark = db.statement("UPDATE events SET sent = ? WHERE id = ?");
            for (auto [event, sent] : toMark)
                mark->bind(1, sent).bind(2, event).run();
            write.commit();
        } catch (const JournalError& error) {
            if (error.busy()) return; // the panel is writing; the next round marks them
            throw;
        }
        for (auto [event, sent] : toMark)
            if (sent == 1) {
                ++acked;
                stateDue = true;
            }
        toMark.clear();
    }

    void serviceOutbox() {
        settleInFlight();
        markSettled();
        while (phase == Phase::Connected && inFlight.size() < kWindow && publishNext()) {
        }
        // The retained state follows once the backlog is out, not after each event of it.
        if (phase == Phase::Connected && inFlight.empty() && toMark.empty() && stateDue) {
            publishState(currentState());
            stateDue = false;
        }
    }

    // False when no event waits.
    bool publishNext() {
        auto next = db.statement(
            "SELECT id, kind, payload FROM events WHERE sent = 0 AND id > ? ORDER BY id LIMIT 1");
        next->bind(1, lastPublished);
        if (!next->step()) return false;
        int64_t event = next->integer(0);
        std::string kind = next->text(1), payload = next->text(2);
        next->reset();
        int mid = 0;
        int rc = mosquitto_publish_v5(client, &mid, settings.stopTopic().c_str(),
                                      static_cast<int>(payload.size()), payload.data(), 1, false, nullptr);
        if (rc == MOSQ_ERR_SUCCESS) {
            inFlight.push_back(InFlight{event, mid, std::move(kind), std::move(payload), Clock::now()});
        } else if (rc == MOSQ_ERR_PAYLOAD_SIZE || rc == MOSQ_ERR_OVERSIZE_PACKET) {
            tell("event " + std::to_string(event) +
                 " is larger than the broker takes; it stays in the journal");
            toMark.emplace_back(event, 2);
        } else {
            return false; // the connection is going; the next one takes it
        }
        lastPublished = event;
        return true;
    }

    void exchange(int timeout) {
        pollfd fds[2] = {{wakeFd, POLLIN, 0}, {mosquitto_socket(client), POLLIN, 0}};
        if (fds[1].fd >= 0 && mosquitto_want_write(client)) fds[1].events |= POLLOUT;
        poll(fds, fds[1].fd >= 0 ? 2 : 1, timeout);
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
        }
        if (fds[1].fd < 0) return;
        int rc = MOSQ_ERR_SUCCESS;
        if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) rc = mosquitto_loop_read(client, 1);
        if (rc == MOSQ_ERR_SUCCESS && (fds[1].revents & POLLOUT)) rc = mosquitto_loop_write(client, 1);
        if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_misc(client);
        if (rc != MOSQ_ERR_SUCCESS && phase != Phase::Idle) lost(rc);
    }

    // The offline state and a clean disconnection, within a short time whatever the network does.
    void goodbye() {
        try {
            db.setBusyTimeout(static_cast<int>(kGoodbyeWithin.count()));
            markSettled();
        } catch (const JournalError& error) {
            tell(error.what()); // those events go out again at the next start
        }
        if (phase != Phase::Connected) return;
        publishState(R"({"online":false})");
        mosquitto_disconnect_v5(client, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
        auto until = Clock::now() + kGoodbyeWithin;
        while (mosquitto_want_write(client) && Clock::now() < until) {
            pollfd out{mosquitto_socket(client), POLLOUT, 0};
            if (out.fd < 0 || poll(&out, 1, 50) < 0) break;
            if ((out.revents & POLLOUT) && mosquitto_loop_write(client, 1) != MOSQ_ERR_SUCCESS) break;
        }
    }

    void run() {
        while (!stopping) {
            try {
                if (phase == Phase::Idle) tryConnect();
                checkAnswers();
                serviceOutbox();
            } catch (const JournalError& error) {
                tell(error.what());
            }
            if (stopping) break;
            exchange(!toMark.empty() ? 5 : phase == Phase::Idle ? 100 : 1000);
        }
        goodbye();
        std::lock_guard hold(doneLock);
        done = true;
        doneSignal.notify_all();
    }
};

PlantLink::PlantLink(PlantSettings settings, std::string journalFile, Report report)
    : m_worker(std::make_shared<Worker>(std::move(settings), journalFile, std::move(report))) {
    // The thread holds the worker too: one the network holds at the panel's exit ends on its own.
    m_thread = std::thread([worker = m_worker] { worker->run(); });
}

PlantLink::~PlantLink() {
    if (m_worker->stop(kExitWithin))
        m_thread.join();
    else
        m_thread.detach();
}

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
