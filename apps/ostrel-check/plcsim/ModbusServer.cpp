/*
 * Accepts Modbus TCP connections, cuts their byte streams into whole requests and has libmodbus
 * answer them from a block of registers. serve() polls the sockets, receive() collects bytes for
 * one client and passes each whole request to answer(); false from either ends in serve() closing
 * that client. Once the thread runs, it alone uses the libmodbus context, while the registers are
 * shared with write() and value() under m_mappingLock. The thread starts after everything it uses
 * exists and is joined before any of it is freed.
 */
#include "ostrel-check/ModbusServer.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kHeaderLength = 7; // MBAP: transaction, protocol, length, unit
constexpr int kLongestLengthField = 254;
// The length field counts the unit byte, which is also the last of the 7 header bytes, hence the
// minus 1: 7 - 1 + 254 = 260 bytes.
constexpr size_t kLargestRequest = kHeaderLength - 1 + kLongestLengthField;
constexpr auto kFirstAcceptPause = std::chrono::milliseconds(50);
constexpr auto kLongestAcceptPause = std::chrono::milliseconds(1000);

bool isWriteFunction(uint8_t function) {
    switch (function) {
    case MODBUS_FC_WRITE_SINGLE_COIL:
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
    case MODBUS_FC_WRITE_MULTIPLE_COILS:
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS:
    case MODBUS_FC_MASK_WRITE_REGISTER:
    case MODBUS_FC_WRITE_AND_READ_REGISTERS:
        return true;
    default:
        return false;
    }
}

// Asks the socket itself, because with port 0 the kernel picks the port during bind and only
// getsockname tells which.
uint16_t boundPort(int socket) {
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
    if (bound.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(bound).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(bound).sin_port);
}

// A listening socket on a numeric address alone: a name or a mistyped number must not end up as
// some other address.
int listenOn(const std::string& address, uint16_t port, const std::string& where) {
    sockaddr_storage bound{};
    socklen_t length = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bound);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&bound);
    if (inet_pton(AF_INET, address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (inet_pton(AF_INET6, address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        throw std::runtime_error("cannot serve Modbus TCP on " + where + ": '" + address +
                                 "' is not an IPv4 or IPv6 address; give one such as 127.0.0.1 or ::1");
    }
    // Non-blocking, because a connection that poll announced may be gone by the time it is
    // accepted, and a blocking accept would then hold up every client.
    const int listening = ::socket(bound.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int on = 1;
    if (listening >= 0) {
        setsockopt(listening, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Without this, listening on :: could also take IPv4 clients, depending on the system's
        // setting.
        if (bound.ss_family == AF_INET6) setsockopt(listening, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (listening < 0 || ::bind(listening, reinterpret_cast<sockaddr*>(&bound), length) != 0 ||
        ::listen(listening, 8) != 0) {
        // The reason is taken before close, which may overwrite errno.
        const std::string reason = std::strerror(errno);
        if (listening >= 0) ::close(listening);
        throw std::runtime_error("cannot serve Modbus TCP on " + where + ": " + reason +
                                 " (give a local address, and a port that is free and above 1023 unless "
                                 "running as root)");
    }
    return listening;
}

} // namespace

ModbusServer::ModbusServer(int registers, std::string address, uint16_t port, ModbusServerRules rules)
    : m_address(std::move(address)), m_registers(registers), m_rules(rules) {
    // An IPv6 address has colons of its own, so messages bracket it to set the port apart, as in
    // [::1]:502.
    const std::string where = (m_address.find(':') != std::string::npos ? "[" + m_address + "]" : m_address) +
                              ":" + std::to_string(port);
    if (registers < 1 || registers > 65536)
        throw std::invalid_argument("a Modbus server serves 1 to 65536 registers, not " +
                                    std::to_string(registers));
    if (rules.maxClients < 1) throw std::invalid_argument("a Modbus server serves at least one client");
    m_listening = listenOn(m_address, port, where);
    // The context only frames replies on the clients' sockets; it never listens.
    m_context = modbus_new_tcp("127.0.0.1", port);
    // No coils or discrete inputs, and equally many holding and input registers, all starting at
    // 0.
    m_mapping = modbus_mapping_new(0, 0, registers, registers);
    // A constructor that throws gets no destructor call, so what was acquired so far is released
    // by hand here.
    if (!m_context || !m_mapping) {
        ::close(m_listening);
        modbus_mapping_free(m_mapping);
        if (m_context) modbus_free(m_context);
        throw std::runtime_error("cannot serve Modbus TCP on " + where + ": out of memory");
    }
    modbus_set_slave(m_context, rules.unit);
    m_port = boundPort(m_listening);
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

ModbusServer::~ModbusServer() {
    m_thread.request_stop();
    // The poll may be waiting without a timeout and does not see the stop request, so the wake
    // signal has to end it; otherwise the join could hang.
    m_wake.raise();
    m_thread.join();
    ::close(m_listening);
    modbus_mapping_free(m_mapping);
    modbus_free(m_context);
}

// The caller must hold m_mappingLock for as long as it uses the reference. With 10 registers,
// addresses 0 to 9 pass and 10 throws.
uint16_t& ModbusServer::slot(RegisterTable table, uint16_t address) const {
    if (address >= m_registers)
        throw std::out_of_range("register " + std::to_string(address) + " is not served");
    return table == RegisterTable::Input ? m_mapping->tab_input_registers[address]
                                         : m_mapping->tab_registers[address];
}

void ModbusServer::write(RegisterTable table, uint16_t address, uint16_t value) {
    std::lock_guard lock(m_mappingLock);
    slot(table, address) = value;
}

uint16_t ModbusServer::value(RegisterTable table, uint16_t address) const {
    std::lock_guard lock(m_mappingLock);
    return slot(table, address);
}

struct ModbusServer::Client {
    int socket{-1};
    std::vector<uint8_t> pending; // the request that has begun to arrive
    Clock::time_point requestStarted{};
    Clock::time_point lastHeard{};
};

bool ModbusServer::receive(Client& client) {
    uint8_t bytes[kLargestRequest];
    // What is left in pending is always shorter than one whole request, so at least one byte of
    // room remains. A result of 0 therefore means that the client closed the connection, not that
    // the buffer was full.
    ssize_t got = ::recv(client.socket, bytes, kLargestRequest - client.pending.size(), MSG_DONTWAIT);
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    if (got == 0) return false;
    client.lastHeard = Clock::now();
    if (client.pending.empty()) client.requestStarted = client.lastHeard;
    client.pending.insert(client.pending.end(), bytes, bytes + got);
    // One read can bring several requests or a part of one. With a length field of 6 a request is
    // 12 bytes; if 18 bytes arrive, the first 12 are answered and the other 6 wait for the next
    // read. The minimum length of 2 guarantees the function code that answer() looks at.
    while (client.pending.size() >= kHeaderLength) {
        const int protocol = client.pending[2] << 8 | client.pending[3];
        const int length = client.pending[4] << 8 | client.pending[5];
        // Not Modbus: nothing later on this connection can be trusted to start a request.
        if (protocol != 0 || length < 2 || length > kLongestLengthField) return false;
        const size_t whole = kHeaderLength - 1 + static_cast<size_t>(length);
        if (client.pending.size() < whole) break;
        if (!answer(client.socket, client.pending.data(), static_cast<int>(whole))) return false;
        client.pending.erase(client.pending.begin(),
                             client.pending.begin() + static_cast<std::ptrdiff_t>(whole));
        // Bytes left over belong to the next request, which gets its full time from here.
        client.requestStarted = Clock::now();
    }
    return true;
}

bool ModbusServer::answer(int socket, const uint8_t* request, int length) {
    // Silence towards a request for another unit is no failure, so the connection stays open.
    if (request[6] != m_rules.unit) return true;
    modbus_set_socket(m_context, socket);
    std::lock_guard lock(m_mappingLock);
    if (!m_rules.writable && isWriteFunction(request[7]))
        return modbus_reply_exception(m_context, request, MODBUS_EXCEPTION_ILLEGAL_FUNCTION) > 0;
    // A request outside the served registers also counts as answered: libmodbus sends an exception
    // reply, and the client stays. Only a reply that could not be sent drops it.
    return modbus_reply(m_context, request, length, m_mapping) > 0;
}

void ModbusServer::serve(std::stop_token stop) {
    std::vector<Client> clients;
    auto acceptAgainAt = Clock::time_point{};
    auto acceptPause = kFirstAcceptPause;
    std::vector<pollfd> watched;
    while (!stop.stop_requested()) {
        const auto now = Clock::now();
        const bool accepting = now >= acceptAgainAt;
        // Slot 0 is the wake signal, slot 1 the listening socket, and client i sits in slot i + 2.
        // poll ignores a negative descriptor, which switches accepting off during a pause without
        // shifting the slots.
        watched.assign({{m_wake.descriptor(), POLLIN, 0}, {accepting ? m_listening : -1, POLLIN, 0}});
        auto wakeAt = accepting ? Clock::time_point::max() : acceptAgainAt;
        for (const Client& client : clients) {
            watched.push_back({client.socket, POLLIN, 0});
            wakeAt = std::min(wakeAt, client.lastHeard + m_rules.idleTimeout);
            if (!client.pending.empty())
                wakeAt = std::min(wakeAt, client.requestStarted + m_rules.requestTimeout);
        }
        int timeout = -1;
        // Rounded up, so that poll does not return just before the deadline and spin with a
        // timeout of 0: 0.4 ms left becomes 1 ms. A deadline already past gives 0, not a negative
        // value, which would mean waiting without end.
        if (wakeAt != Clock::time_point::max())
            timeout = static_cast<int>(
                std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count()));
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) break;
        if (watched[0].revents != 0) break;

        // Clients first: a new one has not been polled yet.
        std::vector<Client> kept;
        for (size_t i = 0; i < clients.size(); ++i) {
            Client& client = clients[i];
            // Errors and hang-ups count as events too, and the recv in receive() then tells
            // whether the client is gone. Both time limits are checked even for clients without an
            // event.
            bool keep = watched[i + 2].revents == 0 || receive(client);
            if (keep && !client.pending.empty() &&
                Clock::now() - client.requestStarted > m_rules.requestTimeout)
                keep = false; // too slow: it must not hold its place for ever
            if (keep && Clock::now() - client.lastHeard > m_rules.idleTimeout) keep = false;
            if (keep)
                kept.push_back(std::move(client));
            else
                ::close(client.socket);
        }
        clients = std::move(kept);

        if (watched[1].revents & POLLIN) {
            int socket = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (socket >= 0) {
                acceptPause = kFirstAcceptPause;
                // A connection over the limit is accepted and closed at once; left in the backlog,
                // it would make every poll return immediately.
                if (clients.size() >= static_cast<size_t>(m_rules.maxClients))
                    ::close(socket);
                else
                    clients.push_back({socket, {}, {}, Clock::now()});
            } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The connection waits in the backlog; polling for it again at once would spin.
                acceptAgainAt = Clock::now() + acceptPause;
                // The pause doubles with each failure in a row, 50, 100, 200, 400, 800 and then
                // 1000 ms, and a successful accept sets it back to 50.
                acceptPause = std::min(2 * acceptPause, kLongestAcceptPause);
            }
        }
    }
    // The context must not keep the descriptor of a client that is closed next.
    modbus_set_socket(m_context, -1);
    for (const Client& client : clients)
        ::close(client.socket);
}

} // namespace platform
