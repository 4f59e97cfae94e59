/*
 * Serves Modbus read requests over loopback TCP, with a test's callback deciding what each one
 * gets back. The constructor listens and starts the thread; serve() cuts the byte stream into
 * 12-byte requests and runs the callback on that thread, so a callback that waits also delays the
 * destructor. The free functions build reply frames from a request's own header bytes, for a
 * callback to pass to send().
 */
#include "RawServer.h"

#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace modbustest {

namespace {
constexpr size_t kReadRequestLength = 12; // MBAP header (7) + function, address, count
} // namespace

RawServer::RawServer(Behaviour behaviour) : m_behaviour(std::move(behaviour)) {
    m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in loopback{};
    loopback.sin_family = AF_INET;
    loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof loopback;
    // The port is still 0 here, so the kernel picks a free one, and getsockname() below reads it
    // back.
    if (::bind(m_listening, reinterpret_cast<sockaddr*>(&loopback), length) != 0 ||
        ::listen(m_listening, 4) != 0)
        throw std::runtime_error("raw test server: cannot listen on 127.0.0.1");
    getsockname(m_listening, reinterpret_cast<sockaddr*>(&loopback), &length);
    m_port = ntohs(loopback.sin_port);
    // Started last, because serve() uses the listening socket at once.
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

RawServer::~RawServer() {
    m_thread.request_stop();
    // serve() polls without a timeout, so the stop request alone would not wake it and join()
    // would hang.
    m_wake.raise();
    m_thread.join();
    ::close(m_listening);
}

void RawServer::serve(std::stop_token stop) {
    int client = -1;
    Request request;
    while (!stop.stop_requested()) {
        // While a client is connected the listening socket is not watched; further connections
        // wait in its backlog.
        pollfd watched[2]{{m_wake.descriptor(), POLLIN, 0}, {client >= 0 ? client : m_listening, POLLIN, 0}};
        if (::poll(watched, 2, -1) <= 0 || watched[0].revents != 0) break;
        if (client < 0) {
            client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
            request.clear();
            continue;
        }
        uint8_t bytes[256];
        ssize_t got = ::recv(client, bytes, sizeof bytes, 0);
        if (got > 0) request.insert(request.end(), bytes, bytes + got);
        bool keep = got > 0;
        // One recv() may bring several requests or part of one: of 30 bytes, two requests are
        // answered and 6 bytes wait for more.
        while (keep && request.size() >= kReadRequestLength) {
            keep = m_behaviour(client, Request(request.begin(), request.begin() + kReadRequestLength));
            request.erase(request.begin(), request.begin() + kReadRequestLength);
        }
        if (!keep) {
            ::close(client);
            client = -1;
        }
    }
    if (client >= 0) ::close(client);
}

std::vector<uint8_t> framed(const Request& request, std::vector<uint8_t> body) {
    const size_t length = body.size() + 1; // the unit byte and the body
    std::vector<uint8_t> frame;
    frame.reserve(7 + body.size());
    for (size_t header : {size_t{request[0]}, size_t{request[1]}, size_t{0}, size_t{0}, length >> 8,
                          length & 0xFF, size_t{request[6]}})
        frame.push_back(static_cast<uint8_t>(header));
    for (uint8_t byte : body)
        frame.push_back(byte);
    return frame;
}

std::vector<uint8_t> replyTo(const Request& request, uint16_t value) {
    // The count is big-endian, in the last two bytes. For count 2 and value 0x1234 the body is the
    // function code, 4, 12 34 12 34.
    const int count = request[10] << 8 | request[11];
    std::vector<uint8_t> body{request[7], static_cast<uint8_t>(2 * count)};
    for (int i = 0; i < count; ++i) {
        body.push_back(static_cast<uint8_t>(value >> 8));
        body.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    return framed(request, body);
}

void send(int client, const std::vector<uint8_t>& bytes) {
    // With MSG_NOSIGNAL a client that has already hung up causes an error here, not a SIGPIPE that
    // ends the test program.
    [[maybe_unused]] auto sent = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

} // namespace modbustest
