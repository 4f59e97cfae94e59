// Weeks of a panel's uptime in seconds: 200 000 events (three wraps of MQTT's 16-bit packet ids)
// through a real mosquitto, the broker frozen and killed at moments that straddle a wrap, while the
// panel goes on stopping on a simulated clock. A persistent subscriber must get every event, and no
// event may be marked sent that it did not get.

#include "PlantPanel.h"
#include "plant/journal/SqliteDatabase.h"
#include "plant/journal/StopJournal.h"

#include <gtest/gtest.h>
#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <atomic>

namespace {

constexpr int64_t kBacklog = 200'000;
constexpr long kWrap = 65'535; // packet ids run 1 .. 65535; the link spends about one per event

// A subscriber on a persistent session at QoS 1, through libmosquitto's own thread, which
// reconnects on its own after the broker is back.
class PersistentSubscriber {
  public:
    PersistentSubscriber(int port, int64_t events) : m_seen(static_cast<size_t>(events) + 1, 0) {
        mosquitto_lib_init();
        m_client = mosquitto_new("weeks-subscriber", false, this);
        mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        mosquitto_reconnect_delay_set(m_client, 1, 1, false);
        // The broker then sends at once what it takes, before its acknowledgement to the panel,
        // instead of queueing it behind a full window.
        mosquitto_int_option(m_client, MOSQ_OPT_RECEIVE_MAXIMUM, 65535);
        mosquitto_connect_v5_callback_set(
            m_client, [](mosquitto* m, void* self, int rc, int, const mosquitto_property*) {
                if (rc != 0) return;
                mosquitto_subscribe(m, nullptr, "ostrel/line1/m2/stop", 1);
                static_cast<PersistentSubscriber*>(self)->m_connected = true;
            });
        mosquitto_disconnect_v5_callback_set(
            m_client, [](mosquitto*, void* self, int, const mosquitto_property*) {
                static_cast<PersistentSubscriber*>(self)->m_connected = false;
            });
        mosquitto_message_callback_set(m_client,
                                       [](mosquitto*, void* self, const mosquitto_message* message) {
                                           static_cast<PersistentSubscriber*>(self)->received(message);
                                       });
        mosquitto_property* expiry = nullptr;
        mosquitto_property_add_int32(&expiry, MQTT_PROP_SESSION_EXPIRY_INTERVAL, 3600);
        mosquitto_connect_bind_v5(m_client, "127.0.0.1", port, 30, nullptr, expiry);
        mosquitto_property_free_all(&expiry);
        mosquitto_loop_start(m_client);
    }
    ~PersistentSubscriber() {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, true);
        mosquitto_destroy(m_client);
    }
    bool connected() const { return m_connected; }
    int64_t distinct() {
        std::lock_guard hold(m_lock);
        return m_distinct;
    }
    long repeats() {
        std::lock_guard hold(m_lock);
        return m_repeats;
    }
    // The events it has, of those listed.
    std::vector<int64_t> missing(const std::vector<int64_t>& events) {
        std::lock_guard hold(m_lock);
        std::vector<int64_t> out;
        for (int64_t id : events)
            if (!m_seen[static_cast<size_t>(id)]) out.push_back(id);
        return out;
    }

  private:
    void received(const mosquitto_message* message) {
        // The id alone, without parsing the whole message: this thread keeps up with the broker.
        std::string_view text(static_cast<const char*>(message->payload),
                              static_cast<size_t>(message->payloadlen));
        size_t at = text.find("\"event\":");
        if (at == std::string_view::npos) return;
        int64_t id = std::strtoll(text.data() + at + 8, nullptr, 10);
        std::lock_guard hold(m_lock);
        if (id <= 0 || id >= static_cast<int64_t>(m_seen.size())) return;
        if (m_seen[static_cast<size_t>(id)]) {
            ++m_repeats; // the broker's redelivery after a kill: QoS 1 is at least once
            return;
        }
        m_seen[static_cast<size_t>(id)] = 1;
        ++m_distinct;
    }

    mosquitto* m_client{nullptr};
    std::atomic<bool> m_connected{false};
    std::mutex m_lock;
    std::vector<uint8_t> m_seen;
    int64_t m_distinct{0};
    long m_repeats{0};
};

std::vector<int64_t> markedSent(const std::string& file) {
    platform::SqliteDatabase db(file, platform::SqliteDatabase::Mode::ReadOnly);
    std::vector<int64_t> ids;
    auto rows = db.prepare("SELECT id FROM events WHERE sent = 1");
    while (rows->step())
        ids.push_back(rows->integer(0));
    return ids;
}

// One stop of the simulated panel: 8 causes rise and fall in each word, 34 events in 6 transactions.
void playStop(platform::StopJournal& journal, int64_t& now) {
    journal.beginStop({"2", 2, 400, 300, 7});
    journal.commitStop({});
    for (auto word : {platform::StatusWord::Current, platform::StatusWord::Trigger})
        for (uint16_t bits : {uint16_t{0x00FF}, uint16_t{0}}) {
            now += 500;
            journal.sawWord(word, bits);
        }
    now += 60'000;
    journal.closeStop();
}

// Weeks of stops written at once: the events of one played stop again and again, each with its own
// id, as the panel would have written them while the broker was away.
void writeBacklog(const std::string& file, int64_t events) {
    platform::SqliteDatabase db(file, platform::SqliteDatabase::Mode::ReadWrite);
    std::vector<std::pair<std::string, std::string>> stop;
    auto played = db.prepare("SELECT kind, payload FROM events ORDER BY id");
    while (played->step())
        stop.emplace_back(played->text(0), played->text(1));
    int64_t next = db.integer("SELECT max(id) FROM events") + 1;
    db.exec("BEGIN");
    auto insert = db.prepare("INSERT INTO events (id, stop_id, kind, at_ms, payload) VALUES (?, 1, ?, 0, ?)");
    for (int64_t n = 0; n < events; ++n, ++next) {
        auto& [kind, payload] = stop[static_cast<size_t>(n) % stop.size()];
        std::string text = payload;
        size_t at = text.find("\"event\":") + 8;
        text.replace(at, text.find(',', at) - at, std::to_string(next));
        insert->bind(1, next).bind(2, kind).bind(3, text).run();
    }
    db.exec("COMMIT");
}

TEST(PlantWeeks, EveryEventOfWeeksReachesAPersistentSubscriberThroughFreezesAndKillsAtPacketIdWraps) {
    TestFolder folder;
    // Saved once a second, not at every change: the subscriber is connected when the broker is killed,
    // and its window is open, so what the broker took has reached it before the acknowledgement
    // left for the panel.
    Broker broker(folder.path(),
                  "autosave_on_changes false\nmax_queued_messages 1000000\nmax_inflight_messages 0\n");
    std::string file = (folder / "stops.journal").string();
    int64_t now = 1'800'000'000'000;
    {
        platform::StopJournal first(file, [&now] { return now; });
        playStop(first, now);
    }
    writeBacklog(file, kBacklog);
    platform::StopJournal journal(file, [&now] { return now; });
    int64_t events = 34 + kBacklog;
    PersistentSubscriber subscriber(broker.port(), events + 34 * 1000);
    ASSERT_TRUE(eventually([&] { return subscriber.connected(); })) << broker.log();

    Problems problems;
    platform::PlantLink link(plantSettings(folder, broker.port()), file, problems.report());
    journal.onEvent([&link] { link.wake(); });

    // Frozen: nothing the broker did not take may be marked sent, also where a packet id comes round.
    auto checkFrozen = [&](const char* when) {
        std::vector<int64_t> sent = markedSent(file);
        EXPECT_TRUE(eventually([&] { return subscriber.missing(sent).empty(); }, std::chrono::seconds(5)))
            << when << ": " << subscriber.missing(sent).size() << " of " << sent.size()
            << " events marked sent never reached the subscriber";
    };
    struct Fault {
        long at; // events acknowledged
        const char* what;
    };
    // Frozen past the old resend time and thawed; then twice frozen and killed.
    std::vector<Fault> faults{
        {kWrap - 40, "freeze"}, {2 * kWrap - 20, "freeze and kill"}, {3 * kWrap - 5, "freeze and kill"}};
    size_t next = 0;
    auto start = std::chrono::steady_clock::now();
    auto nextStop = start;
    while (link.acknowledged() < events) {
        // The panel goes on: a stop every 500 ms while the backlog goes out.
        if (std::chrono::steady_clock::now() >= nextStop && events < 34 + kBacklog + 34 * 1000) {
            playStop(journal, now);
            events += 34;
            nextStop += std::chrono::milliseconds(500);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (next < faults.size() && link.acknowledged() >= faults[next].at) {
            std::string what = faults[next].what;
            ++next;
            std::printf("fault %s at %.1f s, %ld acknowledged\n", what.c_str(),
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        link.acknowledged());
            {
                broker.freeze();
                if (what == "freeze") {
                    long before = link.acknowledged();
                    std::this_thread::sleep_for(std::chrono::seconds(6));
                    checkFrozen("frozen 6 s");
                    EXPECT_LE(link.acknowledged(), before + 50) << "acknowledged by a frozen broker";
                    broker.thaw();
                    // Resent by the library on the same connection's packet, not as a new message.
                    ASSERT_TRUE(eventually([&] { return link.acknowledged() > before + 1000; }));
                    EXPECT_EQ(subscriber.repeats(), 0);
                    continue;
                }
                std::this_thread::sleep_for(std::chrono::seconds(1));
                checkFrozen("frozen, before the kill");
                broker.kill9();
            }
            broker.start();
            ASSERT_TRUE(eventually([&] { return subscriber.connected(); })) << broker.log();
        }
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(100))
            << link.acknowledged() << " acknowledged, " << subscriber.distinct() << " received\n"
            << problems.all();
    }
    EXPECT_EQ(next, faults.size());
    ASSERT_TRUE(eventually([&] { return subscriber.distinct() >= events; }))
        << subscriber.distinct() << " of " << events;
    platform::SqliteDatabase db(file, platform::SqliteDatabase::Mode::ReadOnly);
    EXPECT_EQ(db.integer("SELECT count(*) FROM events WHERE sent = 1"), events);
    EXPECT_EQ(subscriber.missing(markedSent(file)), std::vector<int64_t>{});
    std::printf("plant weeks: %lld events in %.1f s, %ld redelivered by the broker after its kills\n",
                static_cast<long long>(events),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                subscriber.repeats());
}

} // namespace
