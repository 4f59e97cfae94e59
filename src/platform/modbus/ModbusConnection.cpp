/*
 * Connects to a Modbus TCP controller through a non-blocking socket made here, and lends that
 * socket to a libmodbus context which frames the requests and parses the answers. Opening tries
 * the resolved addresses in turn until one connects; reads then go through the context until one
 * breaks the connection, after which it must be opened again. Failures come back as text or as an
 * outcome, except that a context which cannot be made throws from the constructor. The lock guards
 * the descriptor and the interrupted flag, so that another thread can shut the socket down during
 * a blocking wait.
 */
#include "platform/modbus/ModbusConnection.h"

#include <modbus/modbus.h>

#include <cerrno>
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

void setTimeout(modbus_t* context, int (*setter)(modbus_t*, uint32_t, uint32_t),
                std::chrono::milliseconds timeout) {
    auto ms = static_cast<uint32_t>(timeout.count());
    // Whole seconds and the rest in microseconds: 1500 ms becomes 1 and 500000.
    setter(context, ms / 1000, (ms % 1000) * 1000);
}

bool isExceptionAnswer(int error) {
    // libmodbus puts the controller's exception codes just above MODBUS_ENOBASE and its own
    // errors, such as EMBBADDATA, from MODBUS_EXCEPTION_MAX on, so both bounds are exclusive.
    return error > MODBUS_ENOBASE && error < MODBUS_ENOBASE + MODBUS_EXCEPTION_MAX;
}

} // namespace

ModbusConnection::ModbusConnection(std::string host, uint16_t port, const ModbusSettings& settings)
    : m_host(std::move(host)), m_port(port), m_settings(settings),
      m_endpoint(m_host + ":" + std::to_string(port)) {
    // The context only frames requests; the socket under it is ours (see open()).
    m_context = modbus_new_tcp("0.0.0.0", port);
    if (!m_context)
        throw std::runtime_error("libmodbus could not make a TCP context: " +
                                 std::string(modbus_strerror(errno)));
    modbus_set_slave(m_context, settings.unit);
    setTimeout(m_context, modbus_set_response_timeout, settings.responseTimeout);
    setTimeout(m_context, modbus_set_byte_timeout, settings.responseTimeout);
}

ModbusConnection::~ModbusConnection() {
    // Must come before the free, because closing still writes to the context.
    close();
    modbus_free(m_context);
}

// Our own connect instead of modbus_connect(): it takes host names, and interrupt() can cut it short.
std::optional<std::string> ModbusConnection::open() {
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    int resolved = getaddrinfo(m_host.c_str(), std::to_string(m_port).c_str(), &hints, &found);
    if (resolved != 0) return "cannot resolve " + m_endpoint + ": " + gai_strerror(resolved);
    // Set from the start so that the loop runs; an empty value means connected and ends it. If
    // every address fails, the last one's reason is returned.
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
    adopt(socket);
    // adopt() has already closed the socket if an interrupt came first, so there is nothing to
    // clean up here.
    if (m_socket < 0) return "the service is stopping";

    int error = 0;
    if (::connect(socket, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd waiting{socket, POLLOUT, 0};
            // The timeout counts per address: with 2000 ms and two silent addresses, opening can
            // take about 4 seconds.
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
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The context gets the socket only once it is connected.
    modbus_set_socket(m_context, socket);
    return std::nullopt;
}

ReadOutcome ModbusConnection::read(RegisterRun run, uint16_t* into) {
    int got = modbus_read_registers(m_context, run.first, run.count, into);
    if (got == run.count) return {};
    // A short count sets no errno, so it is treated as bad data.
    int error = got < 0 ? errno : EMBBADDATA;
    const std::string registers = " (holding registers " + std::to_string(run.first) + " to " +
                                  std::to_string(run.first + run.count - 1) + ")";
    // An exception is a well-formed reply, so the connection stays open for the next read.
    if (isExceptionAnswer(error))
        return {ReadOutcome::Exception, "the controller at " + m_endpoint +
                                            " refused the read: " + modbus_strerror(error) + registers};
    // After any other failure a late answer could still arrive and be taken for the next
    // request's, so the stream is dropped.
    close();
    return {ReadOutcome::Broken, readFailure(error) + registers};
}

std::string ModbusConnection::readFailure(int error) const {
    if (error == ETIMEDOUT)
        return "the controller at " + m_endpoint + " did not answer within " +
               std::to_string(m_settings.responseTimeout.count()) + " ms";
    if (error == ECONNRESET || error == EPIPE)
        return "the controller at " + m_endpoint + " closed the connection";
    if (error == EMBBADDATA || error == EMBMDATA || error == EMBBADEXC || error == EMBBADSLAVE)
        return "the controller at " + m_endpoint +
               " sent an answer that is not a valid reply: " + modbus_strerror(error);
    return "reading from " + m_endpoint + " failed: " + modbus_strerror(error);
}

void ModbusConnection::close() {
    int socket = m_socket;
    // Forgotten before it is closed: otherwise interrupt() could shut down an unrelated socket
    // that had been given the same number.
    forget();
    if (socket < 0) return;
    modbus_set_socket(m_context, -1);
    ::close(socket);
}

void ModbusConnection::interrupt() {
    std::lock_guard lock(m_socketLock);
    // Stays set, so later attempts to open fail too.
    m_interrupted = true;
    // Shutting down wakes a poll or select on the socket at once, connecting or connected.
    if (m_socket >= 0) ::shutdown(m_socket, SHUT_RDWR);
}

void ModbusConnection::adopt(int socket) {
    std::lock_guard lock(m_socketLock);
    // Checked under the same lock as the store, so an interrupt either sees the socket or is seen
    // here.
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
