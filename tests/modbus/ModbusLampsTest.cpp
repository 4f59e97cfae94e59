// The window's lamps reading through the Modbus variable service from a server on the loopback
// address: the host's calls and the window's ticks run on virtual time, the network on the clock.

#include "RawServer.h"
#include "TestHost.h"
#include "TestMap.h"
#include "Waiting.h"

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusVariableService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::ModbusServer;
using platform::ModbusVariableService;
using namespace std::chrono_literals;
using modbustest::lineMap;
using modbustest::timeUntil;

constexpr auto kPoll = 20ms;
constexpr auto kStale = 190ms; // two polls and the response timeout
// What the machine may add on a loaded test run or under the sanitizers.
constexpr auto kMargin = 1s;
constexpr int64_t kTick = 500;

enum Register : uint16_t { kAufloesung, kArabisch, kAktuell, kAusloeser };

void serveWords(ModbusServer& server, uint16_t aktuell, uint16_t ausloeser) {
    server.write(kAufloesung, 1280);
    server.write(kAktuell, aktuell);
    server.write(kAusloeser, ausloeser);
}

// A test host whose variables are the Modbus service's, counting the reads the window makes.
struct ModbusPanel {
    ModbusPanel(const platform::ModbusMap& map, uint16_t port)
        : service(std::make_shared<ModbusVariableService>(map, "127.0.0.1", port)) {
        host.hookedVariables = std::make_shared<HookedVariables>(service);
        host.hookedVariables->beforeRead = [this](const std::string&) { ++reads; };
    }
    // True once the service has polled this pair of words.
    bool polled(int16_t aktuell, int16_t ausloeser) {
        return modbustest::reads(*service, TestHost::word("aktuell"), platform::Variant(aktuell)) &&
               modbustest::reads(*service, TestHost::word("ausloeser"), platform::Variant(ausloeser));
    }
    bool failing() { return modbustest::failureOf(*service, TestHost::word("aktuell")).has_value(); }

    TestHost host;
    std::shared_ptr<ModbusVariableService> service;
    long reads{0};
};

TEST(ModbusLamps, AWordWrittenOnTheServerShowsWithinOnePollPeriodAndOneRefresh) {
    ModbusServer server(4);
    serveWords(server, 0, 0);
    ModbusPanel panel(lineMap(), server.port());
    ASSERT_TRUE(timeUntil([&] { return panel.polled(0, 0); }));
    panel.host.call("ShowMe");
    ASSERT_EQ(panel.host.lamps("Aktuell"), "00000000");

    serveWords(server, 5, 4);
    auto took = timeUntil([&] { return panel.polled(5, 4); });
    ASSERT_TRUE(took) << "the words never arrived";
    EXPECT_LT(*took, kPoll + kMargin);
    panel.host.headless.advance(kTick);
    EXPECT_EQ(panel.host.lamps("Aktuell"), "10100000");
    EXPECT_EQ(panel.host.lamps("Ausloeser"), "00100000");
}

TEST(ModbusLamps, WhenTheServerStopsTheLampsGoDarkAndWhenItReturnsTheyComeBackWithoutTheHost) {
    auto server = std::make_unique<ModbusServer>(4);
    const uint16_t port = server->port();
    serveWords(*server, 5, 4);
    ModbusPanel panel(lineMap(), port);
    ASSERT_TRUE(timeUntil([&] { return panel.polled(5, 4); }));
    panel.host.call("ShowMe");
    ASSERT_EQ(panel.host.lamps("Aktuell"), "10100000");
    const size_t reportsBefore = panel.host.reports().size();

    // What the window does when the in-memory store cannot give the words either.
    TestHost unread;
    unread.setWords(5, 4);
    unread.call("ShowMe");
    unread.kit.store().unset(TestHost::word("aktuell"));
    unread.kit.store().unset(TestHost::word("ausloeser"));
    unread.headless.advance(kTick);

    server.reset();
    auto failed = timeUntil([&] { return panel.failing(); });
    ASSERT_TRUE(failed) << "reads went on after the server stopped";
    EXPECT_LT(*failed, kStale + kMargin);
    panel.host.headless.advance(kTick);
    for (const char* column : {"Aktuell", "Ausloeser"}) {
        EXPECT_EQ(panel.host.lamps(column), "00000000") << column;
        EXPECT_EQ(panel.host.lamps(column), unread.lamps(column)) << column;
    }
    EXPECT_EQ(panel.host.reports().size(), reportsBefore) << "a lamp refresh reports nothing";
    EXPECT_TRUE(panel.host.window().visible());

    server = std::make_unique<ModbusServer>(4, "127.0.0.1", port);
    serveWords(*server, 6, 2);
    ASSERT_TRUE(timeUntil([&] { return panel.polled(6, 2); })) << "the values did not come back";
    panel.host.headless.advance(kTick);
    EXPECT_EQ(panel.host.lamps("Aktuell"), "01100000");
    EXPECT_EQ(panel.host.lamps("Ausloeser"), "01000000");
}

// A host that never says the window opens: the stop's first refresh still shows the words as they
// are, though the idle pace let the last ones go stale.
TEST(ModbusLamps, TheFirstRefreshOfAStopShowsTheWordsWithoutTheHostsWord) {
    std::atomic<int> requests{0};
    modbustest::RawServer server([&](int client, const modbustest::Request& r) {
        ++requests;
        std::vector<uint8_t> body{r[7], 8};
        for (uint16_t word : {uint16_t{1280}, uint16_t{0}, uint16_t{5}, uint16_t{4}})
            body.insert(body.end(), {uint8_t(word >> 8), uint8_t(word & 0xFF)});
        modbustest::send(client, modbustest::framed(r, body));
        return true;
    });
    ModbusPanel panel(lineMap(), server.port());
    ASSERT_TRUE(timeUntil([&] { return requests > 0; }));
    std::this_thread::sleep_for(2 * kStale); // no window reads: the words go stale
    panel.host.call("ShowMe");
    EXPECT_EQ(panel.host.lamps("Aktuell"), "10100000");
    EXPECT_EQ(panel.host.lamps("Ausloeser"), "00100000");
}

TEST(ModbusLamps, AServerThatAcceptsAndNeverAnswersHoldsUpNoTick) {
    std::atomic<bool> asked{false};
    modbustest::RawServer silent([&](int, const modbustest::Request&) { return asked = true; });
    // Far longer than the whole test may take: a tick that waited on the network would show.
    constexpr int kResponseMs = 30'000;
    ModbusPanel panel(lineMap("", kResponseMs), silent.port());
    ASSERT_TRUE(timeUntil([&] { return asked.load(); })) << "the poller never asked";
    const auto start = std::chrono::steady_clock::now();
    panel.host.call("ShowMe");
    const long readsAtShow = panel.reads;

    constexpr int kTicks = 20;
    panel.host.headless.advance(kTicks * kTick);
    EXPECT_EQ(panel.reads - readsAtShow, 2 * kTicks) << "each tick reads both words";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kResponseMs));
    EXPECT_EQ(panel.host.lamps("Aktuell"), "00000000");
    EXPECT_EQ(panel.host.lamps("Ausloeser"), "00000000");
}

} // namespace
