/*
 * Serves one block of holding registers to several Modbus TCP clients from a single thread. The
 * constructor listens and then starts serve(), which waits in poll() for the wake signal, new
 * connections and requests, and answers each request from the shared mapping. write() and value()
 * reach the same mapping from other threads, so they and the reply take m_mappingLock.
 */
#include "platform/modbus/ModbusServer.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Asks the socket itself, because with port 0 the system picks the number at bind time.
uint16_t boundPort(int socket) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
}

} // namespace

ModbusServer::ModbusServer(int registers, std::string address, uint16_t port)
    : m_address(std::move(address)), m_registers(registers) {
    const std::string where = m_address + ":" + std::to_string(port);
    if (registers < 1 || registers > 65536)
        throw std::invalid_argument("a Modbus server serves 1 to 65536 holding registers, not " +
                                    std::to_string(registers));
    m_context = modbus_new_tcp(m_address.c_str(), port);
    m_mapping = modbus_mapping_new(0, 0, registers, 0);
    if (m_context) m_listening = modbus_tcp_listen(m_context, 8);
    if (!m_context || !m_mapping || m_listening < 0) {
        // The reason is taken before the clean-up, whose calls may change errno. A constructor
        // that throws runs no destructor, so what was obtained is released by hand here.
        const std::string reason = modbus_strerror(errno);
        if (m_listening >= 0) ::close(m_listening);
        modbus_mapping_free(m_mapping);
        if (m_context) modbus_free(m_context);
        throw std::runtime_error("cannot serve Modbus TCP on " + where + ": " + reason +
                                 " (give a local IPv4 address, and a port that is free and above 1023 unless "
                                 "running as root)");
    }
    m_port = boundPort(m_listening);
    // A client that stops in the middle of a request must not hold up the others for long.
    modbus_set_indication_timeout(m_context, 0, 500'000);
    // Started last, since serve() uses the context, the mapping and the listening socket at once.
    m_thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

ModbusServer::~ModbusServer() {
    // The stop request alone does not end a poll() without a timeout, so the wake signal follows
    // it. The join must come before the socket, mapping and context that the thread uses are
    // released.
    m_thread.request_stop();
    m_wake.raise();
    m_thread.join();
    ::close(m_listening);
    modbus_mapping_free(m_mapping);
    modbus_free(m_context);
}

void ModbusServer::write(uint16_t address, uint16_t value) {
    if (address >= m_registers)
        throw std::out_of_range("register " + std::to_string(address) + " is not served");
    std::lock_guard lock(m_mappingLock);
    m_mapping->tab_registers[address] = value;
}

uint16_t ModbusServer::value(uint16_t address) const {
    if (address >= m_registers)
        throw std::out_of_range("register " + std::to_string(address) + " is not served");
    std::lock_guard lock(m_mappingLock);
    return m_mapping->tab_registers[address];
}

void ModbusServer::serve(std::stop_token stop) {
    std::vector<int> clients;
    std::vector<uint8_t> request(MODBUS_TCP_MAX_ADU_LENGTH);
    while (!stop.stop_requested()) {
        // Built anew on each pass: entry 0 is the wake signal, 1 the listening socket, and clients
        // start at 2. If poll() is interrupted, revents stay 0 and the pass does nothing.
        std::vector<pollfd> watched{{m_wake.descriptor(), POLLIN, 0}, {m_listening, POLLIN, 0}};
        for (int client : clients)
            watched.push_back({client, POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) break;
        if (watched[0].revents != 0) break;
        if (watched[1].revents & POLLIN) {
            // The new client is watched from the next pass on. Accepting before the loop closes
            // anything keeps its descriptor distinct from those in watched.
            int client = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) clients.push_back(client);
        }
        for (size_t i = 2; i < watched.size(); ++i) {
            if (watched[i].revents == 0) continue;
            // The clients share one context, so it is pointed at this client before both the
            // receive and the reply.
            modbus_set_socket(m_context, watched[i].fd);
            int length = modbus_receive(m_context, request.data());
            if (length > 0) {
                std::lock_guard lock(m_mappingLock);
                modbus_reply(m_context, request.data(), length, m_mapping);
            } else if (length < 0) {
                // Gone, or not speaking Modbus: either way this client is done.
                ::close(watched[i].fd);
                clients.erase(std::find(clients.begin(), clients.end(), watched[i].fd));
            }
        }
    }
    modbus_set_socket(m_context, -1);
    for (int client : clients)
        ::close(client);
}

} // namespace platform
