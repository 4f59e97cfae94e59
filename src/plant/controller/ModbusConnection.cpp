/*
 * Reads runs of registers from a Modbus TCP controller over one socket, building and checking each
 * frame itself. After open(), request() sends a frame and collect() gathers the answer in m_answer
 * for parsed() to check and copy out; read() does both in turn. The request's run, transaction
 * number and deadline are kept in members, so one request can be outstanding at a time. A failed
 * read closes the socket through broken(), while an exception answer leaves it open.
 */
#include "plant/controller/ModbusConnection.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr size_t kHeaderLength = 7; // MBAP: transaction, protocol, length, unit
// The length field counts the unit byte and the PDU, which is at most 253 bytes.
constexpr int kLongestLengthField = 254;

// Modbus sends the high byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
uint16_t wordAt(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

// The exception codes by the names the Modbus application protocol gives them.
const char* exceptionName(int code) {
    switch (code) {
    case 0x01:
        return "illegal function";
    case 0x02:
        return "illegal data address";
    case 0x03:
        return "illegal data value";
    case 0x04:
        return "server device failure";
    case 0x05:
        return "acknowledge";
    case 0x06:
        return "server device busy";
    case 0x07:
        return "negative acknowledge";
    case 0x08:
        return "memory parity error";
    case 0x0A:
        return "gateway path unavailable";
    case 0x0B:
        return "gateway target device failed to respond";
    default:
        return nullptr;
    }
}

// Both ends are inclusive: first 100 with count 10 is shown as 100 to 109.
std::string registersText(RegisterRun run) {
    return std::string(run.table == RegisterTable::Input ? " (input registers " : " (holding registers ") +
           std::to_string(run.first) + " to " + std::to_string(run.first + run.count - 1) + ")";
}

} // namespace

std::string ModbusConnection::exceptionText(int code) const {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X", code);
    const char* name = exceptionName(code);
    std::string text = "the controller at " + m_endpoint + " refused the read with exception " + hex + ", " +
                       (name ? name : "a code Modbus does not define");
    // A gateway answers these for the device behind it.
    if (code == 0x0A || code == 0x0B) text += ": the device behind the gateway does not answer";
    return text;
}

// The endpoint text uses m_host because host has already been moved from. This relies on m_host
// being declared before m_endpoint, as members are initialised in declaration order.
ModbusConnection::ModbusConnection(std::string host, uint16_t port, const ModbusSettings& settings)
    : m_host(std::move(host)), m_port(port), m_settings(settings),
      m_endpoint(m_host + ":" + std::to_string(port)) {}

ModbusConnection::~ModbusConnection() {
    close();
}

// Our own connect: it takes host names, and interrupt() can cut it short.
std::optional<std::string> ModbusConnection::open() {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(m_host.c_str(), std::to_string(m_port).c_str(), &hints, &found);
    if (resolved != 0) return "cannot resolve " + m_endpoint + ": " + gai_strerror(resolved);
    // This text remains only if the address list is empty. Each failed address replaces it, so the
    // caller gets the last one's reason; a success empties it and ends the loop.
    std::optional<std::string> failure = "no address for " + m_endpoint;
    for (addrinfo* address = found; address && failure; address = address->ai_next)
        failure = connectTo(*address);
    freeaddrinfo(found);
    return failure;
}

std::optional<std::string> ModbusConnection::connectTo(const addrinfo& address) {
    int socket =
        ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (socket < 0) return "cannot make a socket: " + std::string(std::strerror(errno));
    // Adopted before connecting, so that interrupt() can shut the socket down during the wait.
    // After an interrupt adopt() closes it and leaves m_socket at -1, which is tested next.
    adopt(socket);
    if (m_socket < 0) return "the service is stopping";

    int error = 0;
    if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        // The connect goes on in the background. The socket turns writable when the attempt has
        // ended, well or badly, and SO_ERROR then tells which, with 0 for success.
        if (error == EINPROGRESS) {
            pollfd waiting{socket, POLLOUT, 0};
            int ready = ::poll(&waiting, 1, static_cast<int>(m_settings.connectTimeout.count()));
            socklen_t length = sizeof error;
            if (ready == 0)
                error = ETIMEDOUT;
            else if (ready < 0 || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error != 0) {
        close();
        if (error == ETIMEDOUT)
            return "no connection to " + m_endpoint + " within " +
                   std::to_string(m_settings.connectTimeout.count()) + " ms";
        return "no connection to " + m_endpoint + ": " + std::strerror(error);
    }
    // Sends small requests at once instead of holding them back to be merged. The result is
    // ignored, since the connection works without the option too.
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return std::nullopt;
}

// libmodbus's client takes an answer from another unit, with another protocol id or a length field
// that does not match, and bounds each byte's wait rather than the answer's; so the read's frame
// is built and checked here, whole, against one deadline.
ReadOutcome ModbusConnection::read(RegisterRun run, uint16_t* into) {
    if (auto failure = request(run)) return {ReadOutcome::Broken, *failure};
    return collect(into, true);
}

std::optional<std::string> ModbusConnection::request(RegisterRun run) {
    const bool input = run.table == RegisterTable::Input;
    const uint8_t function = input ? MODBUS_FC_READ_INPUT_REGISTERS : MODBUS_FC_READ_HOLDING_REGISTERS;
    const uint16_t transaction = ++m_transaction;
    const auto count = static_cast<uint16_t>(run.count);
    // Transaction, protocol 0 and length 6, which counts the unit byte and the five bytes after
    // it: function, first register and count.
    const uint8_t request[] = {uint8_t(transaction >> 8),
                               uint8_t(transaction),
                               0,
                               0,
                               0,
                               6,
                               uint8_t(m_settings.unit),
                               function,
                               uint8_t(run.first >> 8),
                               uint8_t(run.first),
                               uint8_t(count >> 8),
                               uint8_t(count)};
    // Set before sending, because a failed send names the registers from m_run. The deadline
    // starts here too, so time spent sending is taken from the time left for the answer.
    m_run = run;
    m_awaiting = true;
    m_received = 0;
    m_deadline = Clock::now() + m_settings.responseTimeout;
    if (auto failure = sendAll(request, sizeof request, m_deadline)) return broken(*failure).reason;
    return std::nullopt;
}

ReadOutcome ModbusConnection::collect(uint16_t* into, bool wait) {
    if (!m_awaiting) return broken("no request is waiting for an answer from " + m_endpoint);
    // The header comes first because its length field tells how much follows. A call after Pending
    // passes this step at once if the header is in, since m_received keeps its count between
    // calls.
    if (auto notYet = receive(kHeaderLength, wait)) return *notYet;
    const uint16_t protocol = wordAt(m_answer + 2);
    const uint16_t length = wordAt(m_answer + 4);
    if (protocol != 0) return garbage("its protocol id is " + std::to_string(protocol) + ", not 0 (Modbus)");
    // An exception answer has the least, 3: unit, function and code. The upper limit keeps the
    // whole frame, 6 + 254 = 260 bytes, inside m_answer.
    if (length < 3 || length > kLongestLengthField)
        return garbage("its length field is " + std::to_string(length) + ", not from 3 to 254");
    // The unit byte belongs to the header but is counted by the length field as well, hence the
    // minus one: two registers give length 7 and a frame of 6 + 7 = 13 bytes.
    if (auto notYet = receive(kHeaderLength - 1 + length, wait)) return *notYet;
    m_awaiting = false;
    return parsed(into);
}

// Every check comes before the copy, so the caller's buffer is written only for a Good outcome.
ReadOutcome ModbusConnection::parsed(uint16_t* into) {
    const bool input = m_run.table == RegisterTable::Input;
    const uint8_t function = input ? MODBUS_FC_READ_INPUT_REGISTERS : MODBUS_FC_READ_HOLDING_REGISTERS;
    const auto count = static_cast<uint16_t>(m_run.count);
    const uint16_t length = wordAt(m_answer + 4);
    if (wordAt(m_answer) != m_transaction)
        return garbage("it answers transaction " + std::to_string(wordAt(m_answer)) + ", not " +
                       std::to_string(m_transaction));
    if (m_answer[6] != m_settings.unit)
        return garbage("it comes from unit " + std::to_string(m_answer[6]) + ", not " +
                       std::to_string(m_settings.unit));
    const uint8_t* pdu = m_answer + kHeaderLength;
    // An exception answer repeats the function with its top bit set, 0x03 becoming 0x83, and the
    // exception code follows it.
    if (pdu[0] == (function | 0x80)) {
        if (length != 3) return garbage("an exception answer of " + std::to_string(length - 1) + " bytes");
        return {ReadOutcome::Exception, exceptionText(pdu[1]) + registersText(m_run)};
    }
    if (pdu[0] != function)
        return garbage("it answers function " + std::to_string(pdu[0]) + ", not " + std::to_string(function));
    // The length covers unit, function, byte count and two bytes a register: 10 registers need a
    // byte count of 20 and a length of 23.
    if (pdu[1] != 2 * count || length != 3 + 2 * count)
        return garbage("it holds " + std::to_string(pdu[1]) + " bytes of registers in a length field of " +
                       std::to_string(length) + ", not " + std::to_string(2 * count) + " bytes");
    for (int i = 0; i < count; ++i)
        into[i] = wordAt(pdu + 2 + 2 * i);
    return {};
}

// Closing keeps leftover bytes of this answer from being read as the start of the next. m_run
// outlives close(), so the registers can still be named.
ReadOutcome ModbusConnection::broken(const std::string& reason) {
    close();
    return ReadOutcome{ReadOutcome::Broken, reason + registersText(m_run)};
}

ReadOutcome ModbusConnection::garbage(const std::string& what) {
    return broken("the controller at " + m_endpoint + " sent an answer that is not a valid reply: " + what);
}

// The zero timeout makes this a look without waiting. It is skipped while an answer is awaited,
// because incoming bytes are expected then.
bool ModbusConnection::closedByPeer() {
    if (m_socket < 0 || m_awaiting) return false;
    pollfd waiting{m_socket, POLLIN | POLLRDHUP, 0};
    if (::poll(&waiting, 1, 0) <= 0) return false;
    close();
    return true;
}

std::optional<std::string> ModbusConnection::sendAll(const uint8_t* bytes, size_t size, Deadline deadline) {
    size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL makes a send on a closed connection fail with EPIPE instead of raising
        // SIGPIPE, which by default ends the process.
        ssize_t sent = ::send(m_socket, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failure(errno);
        if (auto late = waitFor(POLLOUT, deadline)) return late;
    }
    return std::nullopt;
}

std::optional<ReadOutcome> ModbusConnection::receive(size_t size, bool wait) {
    while (m_received < size) {
        ssize_t got = ::recv(m_socket, m_answer + m_received, size - m_received, MSG_DONTWAIT);
        if (got > 0) {
            m_received += static_cast<size_t>(got);
            continue;
        }
        // A recv of 0 means the peer ended its stream. It sets no errno, so the code for the
        // closed-connection message is supplied here.
        if (got == 0) return broken(failure(ECONNRESET));
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return broken(failure(errno));
        if (!wait) return ReadOutcome{ReadOutcome::Pending, ""};
        if (auto late = waitFor(POLLIN, m_deadline)) return broken(*late);
    }
    return std::nullopt;
}

std::optional<std::string> ModbusConnection::waitFor(short event, Deadline deadline) {
    // Rounded up, so that 0.3 ms left waits 1 ms instead of polling with 0 in a busy loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= std::chrono::milliseconds::zero()) return failure(ETIMEDOUT);
    pollfd waiting{m_socket, event, 0};
    // A poll that times out or is cut short by a signal also returns nullopt: the caller retries
    // its socket call and, if still blocked, comes back to the deadline check above.
    if (::poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return failure(errno);
    return std::nullopt;
}

std::string ModbusConnection::failure(int error) const {
    if (error == ETIMEDOUT)
        return "the controller at " + m_endpoint + " did not answer within " +
               std::to_string(m_settings.responseTimeout.count()) + " ms";
    if (error == ECONNRESET || error == EPIPE)
        return "the controller at " + m_endpoint + " closed the connection";
    return "reading from " + m_endpoint + " failed: " + std::strerror(error);
}

void ModbusConnection::close() {
    m_awaiting = false;
    int socket = m_socket;
    // The number is forgotten under the lock before the descriptor is closed. The other way round,
    // interrupt() could shut down an unrelated socket that had been given the same number.
    forget();
    if (socket < 0) return;
    ::close(socket);
}

void ModbusConnection::interrupt() {
    std::lock_guard lock(m_socketLock);
    m_interrupted = true;
    // Shutting down wakes a poll on the socket at once, connecting or connected.
    if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void ModbusConnection::adopt(int socket) {
    std::lock_guard lock(m_socketLock);
    // Flag and number share one lock, so an interrupt either finds the socket stored or is noticed
    // here before it is.
    if (m_interrupted) {
        ::close(socket);
        return;
    }
    m_socket = socket;
}

void ModbusConnection::forget() {
    std::lock_guard lock(m_socketLock);
    m_socket = -1;
}

} // namespace platform
