// The Modbus server as plc-sim and the tests' controllers run it, against libmodbus clients and raw
// sockets on the loopback address: no client holds up another, it writes only when asked to, and
// it answers only its unit. Every wait is bounded.

#include "Waiting.h"

#include "ostrel-check/ModbusServer.h"

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using platform::ModbusServer;
using platform::ModbusServerRules;
using platform::RegisterTable;
using namespace std::chrono_literals;

// A libmodbus client of the server, for unit 1 unless told.
class Client {
  public:
    // The 300 ms response timeout (300'000 microseconds) bounds each request, so a server that
    // stays silent shows up as a failed call and not as a hanging test.
    explicit Client(const ModbusServer& server, int unit = 1)
        : m_context(modbus_new_tcp("127.0.0.1", server.port())) {
        modbus_set_slave(m_context, unit);
        modbus_set_response_timeout(m_context, 0, 300'000);
        // A failed connect is kept as a flag and not thrown; a test that doesn't ask connected()
        // sees it in its first read.
        m_connected = modbus_connect(m_context) == 0;
    }
    // Closing comes before freeing, since modbus_close still works on the context.
    ~Client() {
        modbus_close(m_context);
        modbus_free(m_context);
    }
    // A copy would share the context, and both destructors would free it.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return m_connected; }
    modbus_t* context() { return m_context; }
    // The first of four holding registers, or -errno.
    int readFirst() {
        // A register word is 0 to 65535 and an error is returned negated, so the two can't be
        // confused: 77 is data, -ETIMEDOUT is a failure.
        uint16_t words[4] = {};
        return modbus_read_registers(m_context, 0, 4, words) == 4 ? words[0] : -errno;
    }

  private:
    modbus_t* m_context;
    bool m_connected{false};
};

// A raw connection to the server.
int rawConnection(const ModbusServer& server) {
    // The caller owns the returned descriptor and closes it.
    int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function must return
    // one.
    EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return socket;
}

// True once the server has closed the connection.
bool closedByServer(int socket) {
    // An orderly close makes the socket readable with recv giving 0. Each round polls for 10 ms at
    // the most, and the wait ends with timeUntil's own limit. A byte that does arrive is taken off
    // the socket and does not count as a close.
    return modbustest::timeUntil([&] {
               pollfd readable{socket, POLLIN, 0};
               char byte = 0;
               return ::poll(&readable, 1, 10) == 1 && ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
           })
        .has_value();
}

const uint8_t kReadRequest[] = {0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 4};

TEST(ModbusServer, AClientThatDripsItsRequestHoldsUpNoOtherAndIsDroppedInTime) {
    ModbusServer server(4);
    server.write(0, 77);
    const int slow = rawConnection(server);
    std::atomic<bool> done{false};
    // A request that announces 253 bytes and brings one every 50 ms, each well within a byte's time.
    std::thread drip([&] {
        const uint8_t header[] = {0, 1, 0, 0, 0, 254, 1, 3};
        // At most 200 bytes go out, fewer than the request announces, so it never becomes complete
        // and no answer can end it. The count also ends the thread after about ten seconds if the
        // server keeps the connection.
        for (int i = 0; i < 200 && !done; ++i) {
            uint8_t byte = i < 8 ? header[i] : 0;
            // With MSG_NOSIGNAL, sending to a connection the server has closed returns an error;
            // without it SIGPIPE would end the whole test program.
            if (::send(slow, &byte, 1, MSG_NOSIGNAL) != 1) break;
            std::this_thread::sleep_for(50ms);
        }
    });
    Client quick(server);
    ASSERT_TRUE(quick.connected());
    // These reads run while the other connection is still dripping. A server busy with that one
    // would miss the 300 ms timeout, and readFirst would give a negative errno in place of 77.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(quick.readFirst(), 77) << "read " << i << ": " << modbus_strerror(-quick.readFirst());
    EXPECT_TRUE(closedByServer(slow)) << "the dripping client kept its connection";
    // Set before the join, so that the thread stops at its next round and does not send out the
    // rest.
    done = true;
    drip.join();
    ::close(slow);
}

TEST(ModbusServer, ARequestLeftHalfIsDroppedAndNotModbusIsDroppedAtOnce) {
    // Port 0 lets the system pick a free port, which server.port() then reports, so tests don't
    // collide over a fixed one.
    ModbusServer server(4, "127.0.0.1", 0, ModbusServerRules{.requestTimeout = 200ms});
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{0, 1, 0, 0, 0, 6, 1},
                                              std::vector<uint8_t>{'G', 'E', 'T', ' ', '/', ' ', 'H', 'T'}}) {
        const int socket = rawConnection(server);
        ASSERT_EQ(::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
        EXPECT_TRUE(closedByServer(socket));
        ::close(socket);
    }
    // A new client is still served after both drops; register 0 was not written, so it reads 0.
    Client still(server);
    EXPECT_EQ(still.readFirst(), 0);
}

TEST(ModbusServer, ClientsThatSayNothingAreDroppedAfterTheIdleTimeoutAndFreeTheirPlaces) {
    ModbusServer server(4, "127.0.0.1", 0, ModbusServerRules{.maxClients = 2, .idleTimeout = 200ms});
    server.write(0, 8);
    // Two silent connections take both places that maxClients allows, so the client further down
    // can be served only if a place was given back.
    const int first = rawConnection(server), second = rawConnection(server);
    EXPECT_TRUE(closedByServer(first));
    EXPECT_TRUE(closedByServer(second));
    ::close(first);
    ::close(second);
    Client after(server);
    EXPECT_EQ(after.readFirst(), 8) << "the idle clients kept their places";
}

TEST(ModbusServer, WriteFunctionsAreRefusedAsIllegalUnlessItIsWritable) {
    ModbusServer readOnly(4);
    Client client(readOnly);
    const uint16_t words[2] = {5, 6};
    uint8_t bits[2] = {1, 0};
    uint16_t back[2] = {};
    // The calls are kept as functions so that the loop makes each one itself and looks at errno
    // straight after it, before another call can change it.
    struct Case {
        const char* name;
        std::function<int()> write;
    } cases[] = {
        {"5 write single coil", [&] { return modbus_write_bit(client.context(), 0, 1); }},
        {"6 write single register", [&] { return modbus_write_register(client.context(), 0, 5); }},
        {"15 write multiple coils", [&] { return modbus_write_bits(client.context(), 0, 2, bits); }},
        {"16 write multiple registers",
         [&] { return modbus_write_registers(client.context(), 0, 2, words); }},
        {"22 mask write register", [&] { return modbus_mask_write_register(client.context(), 0, 0, 5); }},
        {"23 write and read registers",
         [&] { return modbus_write_and_read_registers(client.context(), 0, 2, words, 0, 2, back); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.write(), -1);
        // libmodbus turns the exception "illegal function" into EMBXILFUN. A timeout or a dropped
        // connection would leave a different errno, so this tells a refusal from silence.
        EXPECT_EQ(errno, EMBXILFUN) << modbus_strerror(errno);
    }
    // Looks at the server's own register, past the protocol: a refused write must not have changed
    // it either.
    EXPECT_EQ(readOnly.value(0), 0);
    EXPECT_EQ(client.readFirst(), 0) << "the connection stays after a refusal";

    ModbusServer writable(4, "127.0.0.1", 0, ModbusServerRules{.writable = true});
    Client writer(writable);
    EXPECT_EQ(modbus_write_registers(writer.context(), 0, 2, words), 2) << modbus_strerror(errno);
    EXPECT_EQ(writable.value(1), 6);
}

TEST(ModbusServer, OnlyItsOwnUnitIsAnswered) {
    ModbusServer server(4, "127.0.0.1", 0, ModbusServerRules{.unit = 7});
    server.write(0, 12);
    Client other(server, 1);
    // Another unit's request must get silence and not an exception, so the client waits out its
    // 300 ms and reports ETIMEDOUT.
    EXPECT_EQ(other.readFirst(), -ETIMEDOUT) << "another unit got an answer";
    Client own(server, 7);
    EXPECT_EQ(own.readFirst(), 12);
}

TEST(ModbusServer, ServesBothTables) {
    ModbusServer server(4);
    // The same address holds 3 in one table and 4 in the other, so a mix-up of the tables would
    // show.
    server.write(RegisterTable::Holding, 1, 3);
    server.write(RegisterTable::Input, 1, 4);
    Client client(server);
    uint16_t words[2] = {};
    ASSERT_EQ(modbus_read_input_registers(client.context(), 0, 2, words), 2) << modbus_strerror(errno);
    EXPECT_EQ(words[1], 4);
    ASSERT_EQ(modbus_read_registers(client.context(), 0, 2, words), 2) << modbus_strerror(errno);
    EXPECT_EQ(words[1], 3);
}

TEST(ModbusServer, AClientPastTheLimitIsClosedAndTheOthersStayServed) {
    ModbusServer server(4, "127.0.0.1", 0, ModbusServerRules{.maxClients = 2});
    server.write(0, 9);
    Client first(server), second(server);
    // An answer to both proves that the server has accepted them, so the raw connection that
    // follows is surely the third.
    EXPECT_EQ(first.readFirst(), 9);
    EXPECT_EQ(second.readFirst(), 9);
    const int third = rawConnection(server);
    EXPECT_TRUE(closedByServer(third));
    ::close(third);
    EXPECT_EQ(first.readFirst(), 9);
    EXPECT_EQ(second.readFirst(), 9);
}

double cpuSeconds() {
    // RUSAGE_SELF sums user and system time over the threads of this process, the server's among
    // them.
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(used.ru_utime) + seconds(used.ru_stime);
}

// With no descriptor left, a waiting connection cannot be accepted; the server must wait for one,
// not spin on the listening socket, and serve the connection once it can.
TEST(ModbusServer, OutOfDescriptorsItBacksOffAndServesOnceItCan) {
    ModbusServer server(4);
    server.write(0, 21);
    // Made before the descriptors run out, because connecting later needs a socket that already
    // exists.
    const int waiting = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit low = before;
    // Only the soft limit drops, so it can be raised again without privileges; 256 keeps the
    // filling short.
    low.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filling;
    // dup takes one free descriptor a round until none is left, which the EMFILE check confirms.
    for (int descriptor = ::dup(0); descriptor >= 0; descriptor = ::dup(0))
        filling.push_back(descriptor);
    ASSERT_EQ(errno, EMFILE);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    // The kernel completes the connection in the listen queue, so connect succeeds although the
    // server can't accept yet.
    ASSERT_EQ(::connect(waiting, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A thread that spins through the 500 ms would use about 0.5 s of processor time, well over
    // the 0.15 s allowed below.
    const double cpuBefore = cpuSeconds();
    std::this_thread::sleep_for(500ms);
    const double spent = cpuSeconds() - cpuBefore;

    // Both the descriptors and the limit are given back before the request is sent; the server
    // needs a free descriptor to accept.
    for (int descriptor : filling)
        ::close(descriptor);
    setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_LT(spent, 0.15) << "the server spun while it could not accept";

    ASSERT_EQ(::send(waiting, kReadRequest, sizeof kReadRequest, MSG_NOSIGNAL), 12);
    uint8_t answer[32] = {};
    size_t got = 0;
    // The answer may come in pieces, so they are joined until 17 bytes are there: nine before the
    // registers and two for each of four registers.
    modbustest::timeUntil([&] {
        pollfd readable{waiting, POLLIN, 0};
        if (::poll(&readable, 1, 10) == 1) {
            ssize_t count = ::recv(waiting, answer + got, sizeof answer - got, MSG_DONTWAIT);
            if (count > 0) got += static_cast<size_t>(count);
        }
        return got >= 17;
    });
    ASSERT_EQ(got, 17u) << "no answer once descriptors were free again";
    // Registers travel high byte first: 0 << 8 | 21 is 21.
    EXPECT_EQ(answer[9] << 8 | answer[10], 21);
    ::close(waiting);
}

} // namespace
