// The Modbus variable service against servers on the loopback address: a proper one (libmodbus's
// server side) and raw sockets that misbehave. Every wait is bounded; no sleep stands for a speed.

#include "RawServer.h"
#include "TestMap.h"
#include "Waiting.h"

#include "ostrel-check/ModbusServer.h"
#include "plant/controller/ModbusVariableService.h"
#include "plant/controller/PanelVariableService.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using platform::Failure;
using platform::ModbusMap;
using platform::ModbusServer;
using platform::ModbusVariableService;
using platform::Variant;
using namespace std::chrono_literals;
using modbustest::Clock;
using modbustest::failureOf;
using modbustest::lineMap;
using modbustest::reads;
using modbustest::timeUntil;

constexpr auto kPoll = 20ms;
// 2 * 20 ms + 150 ms = 190 ms: the age up to which a word may still be read after the last good
// poll. Change it together with kPoll and kResponse.
constexpr auto kStale = 190ms; // two polls and the response timeout
// The expected texts below say "within 150 ms", so this value, those texts and the map's response
// timeout have to agree.
constexpr auto kResponse = 150ms;
constexpr auto kReconnectMax = 50ms;
// What the machine may add to any of these on a loaded test run or under the sanitizers.
constexpr auto kMargin = 1s;

// In the line map this name stands for holding register 2, read as int16; the tests therefore
// write address 2 to change it.
const std::string kWord = "Ch1.2_T_status<.m2_st_check_aktuell>";

// False both when the read gives a value and when it fails for another reason, so waiting on it
// passes over the failures that come first, such as those before the first answer.
bool failsSaying(ModbusVariableService& service, const std::string& name, const std::string& reason) {
    auto failure = failureOf(service, name);
    return failure && failure->find(reason) != std::string::npos;
}

TEST(ModbusVariableService, AWordWrittenOnTheServerShowsWithinOnePollPeriod) {
    ModbusServer server(4);
    ModbusVariableService service(lineMap(), server.address(), server.port());
    // Waiting for the initial 0 first means the link is up and polling, so the time taken below is
    // that of a poll and not of connecting.
    ASSERT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{0})); }));

    server.write(2, 5);
    auto took = timeUntil([&] { return reads(service, kWord, Variant(int16_t{5})); });
    ASSERT_TRUE(took) << "the word never arrived";
    EXPECT_LT(*took, kPoll + kMargin);

    // Each type as the component expects it: all bits set.
    for (int address = 0; address < 3; ++address)
        server.write(static_cast<uint16_t>(address), 0xFFFF);
    ASSERT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{-1})); }));
    EXPECT_EQ(service.read("parameter<.aufloesung>"), Variant(int32_t{65535}));
    EXPECT_EQ(service.read("Ch-1.param_client<.arabisch>"), Variant(true));
}

// Code that handles a missing variable must not notice which store it talks to, so number,
// description and source are compared with what the in-memory store throws, not with fixed texts.
TEST(ModbusVariableService, ANameNotInTheMapFailsAsInTheInMemoryStore) {
    platform::KitVariables store;
    ModbusServer server(4);
    ModbusVariableService service(lineMap(), server.address(), server.port());
    const std::string missing = "Ch1.9_T_status<.m9_st_check_aktuell>";
    try {
        store.read(missing);
        // FAIL leaves the test here, so a store that doesn't throw can't pass by skipping the
        // comparison.
        FAIL();
    } catch (const Failure& expected) {
        try {
            service.read(missing);
            FAIL() << "read a variable that is not in the map";
        } catch (const Failure& given) {
            EXPECT_EQ(given.number(), expected.number());
            EXPECT_EQ(given.description(), expected.description());
            EXPECT_EQ(given.source(), expected.source());
        }
    }
}

TEST(ModbusVariableService, WhenTheServerGoesReadsFailAndWhenItReturnsValuesComeBackByThemselves) {
    auto server = std::make_unique<ModbusServer>(4);
    // Kept because the second server must listen on the same port; the service goes on trying the
    // address it was given.
    const uint16_t port = server->port();
    ModbusVariableService service(lineMap(), "127.0.0.1", port);
    server->write(2, 3);
    ASSERT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{3})); }));

    server.reset();
    auto failed = timeUntil([&] { return failureOf(service, kWord).has_value(); });
    ASSERT_TRUE(failed) << "reads went on after the server stopped";
    // The last words stay readable until they are too old, so failing takes up to 190 ms, plus the
    // margin for a loaded machine.
    EXPECT_LT(*failed, kStale + kMargin);
    EXPECT_TRUE(failsSaying(service, kWord, "127.0.0.1:" + std::to_string(port)))
        << *failureOf(service, kWord);
    // The message must name the variable as well as the controller's address, which is checked
    // just before.
    EXPECT_TRUE(failsSaying(service, kWord, "Variable '" + kWord + "' has no current value"));

    // Long enough for an unbounded pause between attempts to grow far past its cap.
    std::this_thread::sleep_for(30 * kReconnectMax);
    server = std::make_unique<ModbusServer>(4, "127.0.0.1", port);
    server->write(2, 6);
    auto back = timeUntil([&] { return reads(service, kWord, Variant(int16_t{6})); });
    ASSERT_TRUE(back) << "the values did not come back: " << failureOf(service, kWord).value_or("");
    // Tighter than elsewhere: an uncapped pause would by now be a second long.
    EXPECT_LT(*back, kReconnectMax + kPoll + 300ms);
}

TEST(ModbusVariableService, AServerThatIsSlowOrSilentNeverHoldsUpARead) {
    struct Case {
        const char* name;
        // A behaviour is run for each request; returning true keeps the connection open and false
        // closes it.
        modbustest::Behaviour behaviour;
    } cases[] = {
        {"answers after twice the response timeout",
         [](int client, const modbustest::Request& request) {
             // 2 * 150 ms = 300 ms, so the reply comes only after the service has given up on that
             // request.
             std::this_thread::sleep_for(2 * kResponse);
             modbustest::send(client, modbustest::replyTo(request, 1));
             return true;
         }},
        {"accepts and never answers", [](int, const modbustest::Request&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modbustest::RawServer server(c.behaviour);
        ModbusVariableService service(lineMap(), "127.0.0.1", server.port());
        // The first read of a window waits for one poll at the most; no read after it waits.
        auto before = Clock::now();
        // Only the duration matters here; whether the read fails is looked at further down.
        failureOf(service, kWord);
        EXPECT_LT(Clock::now() - before, kResponse + kMargin);
        Clock::duration longest{};
        const auto start = Clock::now();
        // 4 * 150 ms = 600 ms spans several timeouts, so reads fall into the waiting for an answer
        // as well as between two attempts.
        while (Clock::now() - start < 4 * kResponse) {
            before = Clock::now();
            failureOf(service, kWord);
            longest = std::max(longest, Clock::now() - before);
        }
        // The limit is a third of the response timeout: a read that waited for the device would go
        // past it, while ordinary scheduling delays should not.
        EXPECT_LT(longest, 50ms) << "a read waited";
        EXPECT_TRUE(timeUntil([&] { return failsSaying(service, kWord, "did not answer within 150 ms"); }))
            << failureOf(service, kWord).value_or("(read a value)");
    }
}

// Devices that answer, but not as a fast one does: the lamps must stay lit, and nothing is said.
TEST(ModbusVariableService, ASlowDeviceOrOneThatClosesAfterEachAnswerStaysReadable) {
    struct Case {
        const char* name;
        modbustest::Behaviour behaviour;
    } cases[] = {
        {"answers after two thirds of the response timeout",
         [](int client, const modbustest::Request& request) {
             // 150 ms * 2 / 3 = 100 ms: within the response timeout, but five poll periods long,
             // so words are refreshed far less often than the poll period suggests and must still
             // not go stale.
             std::this_thread::sleep_for(kResponse * 2 / 3);
             modbustest::send(client, modbustest::replyTo(request, 7));
             return true;
         }},
        {"closes the connection after each answer",
         [](int client, const modbustest::Request& request) {
             modbustest::send(client, modbustest::replyTo(request, 7));
             // The close after each answer makes the service connect anew for the next poll, which
             // must not count as a lost link.
             return false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modbustest::RawServer server(c.behaviour);
        // Atomic because the service may report from its own thread. It is declared before the
        // service, so it outlives the callback that refers to it.
        std::atomic<int> told{0};
        ModbusVariableService service(lineMap(), "127.0.0.1", server.port(),
                                      [&](const platform::ModbusLinkChange&) { ++told; });
        ASSERT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{7})); }));
        int failed = 0;
        std::string reason;
        const auto start = Clock::now();
        // 1.5 s of reading about once a millisecond: even at one answer per 100 ms this covers
        // some fifteen polls, and one short gap between them would be counted.
        while (Clock::now() - start < 10 * kResponse) {
            if (auto failure = failureOf(service, kWord)) {
                ++failed;
                reason = *failure;
            }
            std::this_thread::sleep_for(1ms);
        }
        EXPECT_EQ(failed, 0) << "the lamps went dark: " << reason;
        EXPECT_EQ(told, 0) << "a link change was told";
    }
}

TEST(ModbusVariableService, AnAnswerThatIsNoReplyIsAFailureWithItsReason) {
    using modbustest::Request;
    // The answers that are whole replies carry the value 1, so that a faulty one taken as data can
    // be recognised by it. The reason is searched for as part of the message.
    struct Case {
        const char* name;
        modbustest::Behaviour behaviour;
        const char* reason;
    } cases[] = {
        {"an exception answer (illegal data address)",
         [](int client, const Request& r) {
             // In Modbus an exception repeats the function code with its top bit set, so a read
             // with function 3 is answered with 0x83, followed by the exception code.
             modbustest::send(client, modbustest::framed(r, {uint8_t(r[7] | 0x80), 0x02}));
             return true;
         },
         "refused the read with exception 02, illegal data address (holding registers 0 to 3)"},
        {"fewer registers than asked for",
         [](int client, const Request& r) {
             // Announces 2 bytes and holds one register, while the request asked for registers 0
             // to 3, which take 8 bytes.
             modbustest::send(client, modbustest::framed(r, {r[7], 2, 0, 1}));
             return true;
         },
         "sent an answer that is not a valid reply"},
        {"half a reply, then silence",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // The reply for four registers is 17 bytes long, so 8 are sent. The service can't
             // know that no more will come, hence a timeout and not an invalid reply.
             reply.resize(reply.size() / 2);
             modbustest::send(client, reply);
             return true;
         },
         "did not answer within 150 ms"},
        {"garbage",
         [](int client, const Request&) {
             const std::string text = "HTTP/1.1 400 Bad Request\r\n\r\n";
             modbustest::send(client, std::vector<uint8_t>(text.begin(), text.end()));
             return true;
         },
         "sent an answer that is not a valid reply"},
        {"an answer from another unit",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // Byte 6 of the header is the unit.
             reply[6] = 2;
             modbustest::send(client, reply);
             return true;
         },
         "not a valid reply: it comes from unit 2, not 1"},
        {"an answer of another protocol",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // Byte 3 is the low byte of the protocol id, which is 0 in Modbus.
             reply[3] = 1;
             modbustest::send(client, reply);
             return true;
         },
         "not a valid reply: its protocol id is 1, not 0"},
        {"a length field shorter than the answer",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // The proper length is 11: unit, function and byte count, then 8 bytes of registers.
             // With 3 there is no room for the registers that the byte count still claims.
             reply[5] = 3;
             modbustest::send(client, reply);
             return true;
         },
         "not a valid reply: it holds 8 bytes of registers in a length field of 3"},
        {"a length field that no answer has",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // Only the high byte changes; the low one keeps its 11, so the field reads 0xFF00 +
             // 11 = 65291.
             reply[4] = 0xFF;
             modbustest::send(client, reply);
             return true;
         },
         "not a valid reply: its length field is 65291"},
        {"the answer to another transaction",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // Flipping one bit makes the transaction differ from the request's whatever number
             // the service chose, so the expected text stops before the number.
             reply[0] ^= 0x40;
             modbustest::send(client, reply);
             return true;
         },
         "not a valid reply: it answers transaction"},
        {"a whole reply, one byte at a time, each byte within the response timeout",
         [](int client, const Request& r) {
             // 17 bytes at 50 ms each take about 850 ms. The timeout must run for the whole reply;
             // one that began again with each byte would accept it.
             for (uint8_t byte : modbustest::replyTo(r, 1)) {
                 modbustest::send(client, {byte});
                 std::this_thread::sleep_for(kResponse / 3);
             }
             return true;
         },
         "did not answer within 150 ms"},
        {"the socket closed halfway through the reply",
         [](int client, const Request& r) {
             auto reply = modbustest::replyTo(r, 1);
             // Five bytes are not even a full header, and returning false then closes the socket,
             // so the reason is the close and not a timeout.
             reply.resize(5);
             modbustest::send(client, reply);
             return false;
         },
         "closed the connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modbustest::RawServer server(c.behaviour);
        ModbusVariableService service(lineMap(), "127.0.0.1", server.port());
        EXPECT_TRUE(timeUntil([&] { return failsSaying(service, kWord, c.reason); }))
            << failureOf(service, kWord).value_or("(read a value)");
        // Goes on reading for 600 ms after the expected failure, over several more polls, since a
        // bad answer might be accepted on a later attempt.
        EXPECT_FALSE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{1})); }, 4 * kResponse))
            << "took the answer as good data";
    }
}

TEST(ModbusVariableService, AnExceptionForOneRequestLeavesTheOtherRequestsReadable) {
    ModbusServer server(4); // register 100 is not served: libmodbus answers with an exception
    // Register 100 lies far from the others and is asked for in a request of its own, as the
    // expected text "100 to 100" shows. Its refusal must not spoil the answer for registers 0 to
    // 3.
    ModbusVariableService service(lineMap(R"(, "beyond": {"register": 100, "type": "int16"})"),
                                  server.address(), server.port());
    server.write(2, 9);
    EXPECT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{9})); }));
    // The second request of the same poll may still be on its way.
    EXPECT_TRUE(timeUntil([&] {
        return failsSaying(service, "beyond",
                           "refused the read with exception 02, illegal data address (holding registers 100 "
                           "to 100)");
    })) << failureOf(service, "beyond").value_or("(read a value)");
}

TEST(ModbusVariableService, StoppingCutsAWaitingReadShortAndIsNoLostLink) {
    std::atomic<bool> asked{false};
    // Notes that a request has arrived and keeps the connection without answering, which leaves
    // the service waiting.
    modbustest::RawServer silent([&](int, const modbustest::Request&) {
        asked = true;
        return true;
    });
    // With a timeout of 30 s, a stop that waited for the answer would go far past the one second
    // allowed below.
    ModbusMap patient = ModbusMap::parse(
        R"({"responseTimeoutMs": 30000, "variables": {"a": {"register": 0, "type": "int16"}}})", "patient");
    std::atomic<int> told{0};
    auto service = std::make_unique<ModbusVariableService>(
        patient, "127.0.0.1", silent.port(), [&](const platform::ModbusLinkChange&) { ++told; });
    // The service must already be waiting for its answer when it is destroyed, or the test would
    // not reach the case it is for.
    ASSERT_TRUE(timeUntil([&] { return asked.load(); }));
    const auto start = Clock::now();
    service.reset();
    EXPECT_LT(Clock::now() - start, kMargin);
    EXPECT_EQ(told, 0) << "the service's own end was told as a lost link";
}

TEST(ModbusVariableService, InputRegistersAndSingleBitsReadAsTheMapSays) {
    ModbusServer server(8);
    // Bits 15 and 3 are set, which is 32776. As uint16 it must stay positive, so it is read as an
    // int32; an int16 would make it negative.
    server.write(platform::RegisterTable::Input, 5, 0b1000'0000'0000'1000);
    // The same register number in the other table holds another value. Addresses 30006 and 40006
    // both mean register 5, as these numberings start at 30001 and 40001.
    server.write(platform::RegisterTable::Holding, 5, 77);
    ModbusVariableService service(ModbusMap::parse(R"({"pollMs": 20, "variables": {
        "word": {"table": "input", "register": 5, "type": "uint16"},
        "bit3": {"address": 30006, "bit": 3}, "bit4": {"address": 30006, "bit": 4},
        "bit15": {"address": 30006, "bit": 15}, "holding": {"address": 40006, "type": "int16"}}})",
                                                   "bits"),
                                  server.address(), server.port());
    ASSERT_TRUE(timeUntil([&] { return reads(service, "word", Variant(int32_t{0b1000'0000'0000'1000})); }))
        << failureOf(service, "word").value_or("(read a value)");
    // Bit 0 is the lowest: 3 and 15 are set and 4 is clear, so counting from the wrong end or
    // being off by one gives a wrong answer.
    EXPECT_EQ(service.read("bit3"), Variant(true));
    EXPECT_EQ(service.read("bit4"), Variant(false));
    EXPECT_EQ(service.read("bit15"), Variant(true));
    EXPECT_EQ(service.read("holding"), Variant(int16_t{77}));
}

TEST(ModbusVariableService, TheLinkIsToldOnceWhenItGoesAndOnceWhenDataFlowsAgain) {
    // The callback may run on the service's thread while the test looks at the list, so both sides
    // take this lock.
    std::mutex lock;
    std::vector<platform::ModbusLinkChange> told;
    auto server = std::make_unique<ModbusServer>(4);
    const uint16_t port = server->port();
    ModbusVariableService service(lineMap(), "127.0.0.1", port,
                                  [&](const platform::ModbusLinkChange& change) {
                                      std::lock_guard guard(lock);
                                      told.push_back(change);
                                  });
    auto count = [&] {
        std::lock_guard guard(lock);
        return told.size();
    };
    ASSERT_TRUE(timeUntil([&] { return reads(service, kWord, Variant(int16_t{0})); }));
    // The wait above saw a first value, so by now the link has come up, and that alone must not be
    // reported.
    EXPECT_EQ(count(), 0u) << "a link that comes up at the start is no change";
    EXPECT_FALSE(service.linkLost());

    server.reset();
    ASSERT_TRUE(timeUntil([&] { return count() == 1; }));
    EXPECT_TRUE(service.linkLost());
    // Many failed reconnects later, still one message.
    std::this_thread::sleep_for(10 * kReconnectMax);
    EXPECT_EQ(count(), 1u);
    server = std::make_unique<ModbusServer>(4, "127.0.0.1", port);
    ASSERT_TRUE(timeUntil([&] { return count() == 2; }));
    EXPECT_FALSE(service.linkLost());

    // The guard is declared after the service, so it is released first, and the service can still
    // take the lock in its callback while it stops.
    std::lock_guard guard(lock);
    EXPECT_FALSE(told[0].up);
    EXPECT_NE(told[0].reason.find("127.0.0.1:" + std::to_string(port)), std::string::npos) << told[0].reason;
    EXPECT_TRUE(told[1].up);
    // The return carries the time of the loss, so the length of the outage follows from this one
    // change without looking up the earlier one.
    EXPECT_EQ(told[1].downSince, told[0].at);
    EXPECT_GE(told[1].at, told[0].at);
    // The line for a loss names the controller and the reason; the one for the return says how
    // long the data was missing.
    const std::string down = platform::linkLine(told[0]);
    EXPECT_NE(down.find("Z controller 127.0.0.1:" + std::to_string(port) + ": controller link lost: "),
              std::string::npos)
        << down;
    EXPECT_NE(platform::linkLine(told[1]).find("controller link back, data flows again after "),
              std::string::npos)
        << platform::linkLine(told[1]);
}

// While no window is shown the poller only keeps the link's state. The window's first read, whether
// the host said the window opens or not, gets the words as they are now, and then the window's pace.
TEST(ModbusVariableService, NoWindowMeansASlowPaceAndTheWindowsFirstReadGetsFreshWords) {
    for (bool hostSays : {false, true}) {
        SCOPED_TRACE(hostSays ? "the host says the window opens" : "the host says nothing");
        // Counted on the server's side, so the pace is measured by requests that arrive and not by
        // what the service says of itself.
        std::atomic<int> requests{0};
        std::atomic<uint16_t> value{1};
        modbustest::RawServer server([&](int client, const modbustest::Request& request) {
            ++requests;
            // Each answer takes 50 ms, long enough for a windowShown that waits for a poll to fail
            // the time check below.
            std::this_thread::sleep_for(kResponse / 3);
            modbustest::send(client, modbustest::replyTo(request, value));
            return true;
        });
        ModbusVariableService service(lineMap(), "127.0.0.1", server.port());
        ASSERT_TRUE(timeUntil([&] { return requests > 0; }));
        const int afterFirst = requests;
        // 2 * 190 ms = 380 ms. At the window's pace, with 20 ms between polls and 50 ms an answer,
        // several requests would arrive; one is allowed for a slow poll that falls into this time.
        std::this_thread::sleep_for(2 * kStale); // the idle pace lets the first words go stale
        EXPECT_LE(requests - afterFirst, 1) << "polled at the window's pace with no window shown";

        // Changed while the service still holds 1 from its first poll, so a read that gives 8 must
        // have fetched anew.
        value = 8;
        if (hostSays) {
            const auto before = Clock::now();
            // Must return before the 50 ms answer can arrive: the host's call only wakes the
            // poller, and the waiting is left to the first read.
            service.windowShown(true);
            EXPECT_LT(Clock::now() - before, kResponse / 3) << "windowShown waited for the poll";
        }
        // A plain read with no retry: it has to wait for the fresh poll itself, and neither fail
        // over stale words nor hand out the old 1.
        EXPECT_EQ(service.read(kWord), Variant(int16_t{8}))
            << "the first refresh needs the words as they are now";
        const int shown = requests;
        // Where the host said nothing, the read above is what brought on the window's pace.
        EXPECT_TRUE(timeUntil([&] { return requests - shown >= 5; })) << "no polls while the window is shown";
    }
}

// An exception answer darkens the lamps as a lost link does, and is said the same way: once when it
// starts, with the code and its name, and once when the words flow again.
TEST(ModbusVariableService, AnExceptionAnswerIsToldAsTheLinkGoingAndComingBack) {
    struct Case {
        uint8_t code;
        const char* said;
    } cases[] = {
        {0x01, "refused the read with exception 01, illegal function (holding registers 0 to 3)"},
        {0x04, "refused the read with exception 04, server device failure"},
        {0x06, "refused the read with exception 06, server device busy"},
        {0x0A, "exception 0A, gateway path unavailable: the device behind the gateway does not answer"},
        {0x0B,
         "exception 0B, gateway target device failed to respond: the device behind the gateway does not "
         "answer"},
        {0x0C, "refused the read with exception 0C, a code Modbus does not define"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // Atomic, as the server's handler reads it while the test changes it. Declared before the
        // server, which refers to it until it stops.
        std::atomic<bool> refusing{true};
        modbustest::RawServer server([&](int client, const modbustest::Request& r) {
            // The connection stays open in both cases, so the change told is due to the answers
            // alone and not to a lost socket.
            if (refusing)
                modbustest::send(client, modbustest::framed(r, {uint8_t(r[7] | 0x80), c.code}));
            else
                modbustest::send(client, modbustest::replyTo(r, 3));
            return true;
        });
        std::mutex lock;
        std::vector<platform::ModbusLinkChange> told;
        ModbusVariableService service(lineMap(), "127.0.0.1", server.port(),
                                      [&](const platform::ModbusLinkChange& change) {
                                          std::lock_guard guard(lock);
                                          told.push_back(change);
                                      });
        auto count = [&] {
            std::lock_guard guard(lock);
            return told.size();
        };
        // Here the first answer is already a refusal, so a loss is told although no word was ever
        // read.
        ASSERT_TRUE(timeUntil([&] { return count() == 1; })) << "the exception was not told";
        EXPECT_TRUE(service.linkLost());
        EXPECT_TRUE(failsSaying(service, kWord, c.said))
            << failureOf(service, kWord).value_or("(read a value)");
        // 200 ms is ten poll periods, in which the same refusal keeps coming back and must not be
        // told again.
        std::this_thread::sleep_for(10 * kPoll);
        EXPECT_EQ(count(), 1u) << "told again at each poll";
        refusing = false;
        ASSERT_TRUE(timeUntil([&] { return count() == 2; })) << "the words flowing again were not told";
        EXPECT_FALSE(service.linkLost());
        // Read without waiting: once the return has been told, the words must already be there.
        EXPECT_TRUE(reads(service, kWord, Variant(int16_t{3})));
        // Held until the end of this round and released before the service is destroyed, as it is
        // declared after it.
        std::lock_guard guard(lock);
        EXPECT_FALSE(told[0].up);
        EXPECT_NE(told[0].reason.find(c.said), std::string::npos) << told[0].reason;
        EXPECT_TRUE(told[1].up);
    }
}

TEST(PanelVariableService, WhatTheMapNamesComesFromTheControllerTheRestFromThePanel) {
    ModbusServer server(4);
    server.write(2, 6);
    // The map names this one word, so any other name has to come from the panel's store.
    auto controller = std::make_shared<ModbusVariableService>(
        ModbusMap::parse(R"({"pollMs": 20, "variables": {")" + kWord +
                             R"(": {"register": 2, "type": "int16"}}})",
                         "words"),
        server.address(), server.port());
    auto store = std::make_shared<platform::KitVariables>();
    store->set("parameter<.aufloesung>", Variant(int32_t{1024}));
    // The store holds the same name with another value: reading 6 and not 1 shows that the
    // controller's word wins when both have it.
    store->set(kWord, Variant(int16_t{1}));
    platform::PanelVariableService panel(controller, store);
    ASSERT_TRUE(timeUntil([&] { return reads(panel, kWord, Variant(int16_t{6})); }))
        << failureOf(panel, kWord).value_or("(read a value)");
    EXPECT_EQ(panel.read("parameter<.aufloesung>"), Variant(int32_t{1024}));
    // A name that neither the map nor the store knows must fail and not give an empty value.
    EXPECT_TRUE(failureOf(panel, "not anywhere").has_value());
}

} // namespace
