#pragma once
// One Modbus TCP client connection to a controller, on libmodbus. Used by the poller thread alone,
// except for interrupt(), which any thread may call to make a waiting open or read return at once.

#include "plant/controller/ModbusMap.h"
#include "plant/controller/ReadPlan.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

struct addrinfo;

namespace platform {

struct ReadOutcome {
    enum Kind {
        Good,
        Exception, // the controller refused the request; the connection stays
        Broken,    // no usable answer; the connection is closed
    } kind{Good};
    std::string reason;
};

class ModbusConnection {
  public:
    ModbusConnection(std::string host, uint16_t port, const ModbusSettings& settings);
    ~ModbusConnection();
    ModbusConnection(const ModbusConnection&) = delete;
    ModbusConnection& operator=(const ModbusConnection&) = delete;

    // Connects within the connect timeout; the reason when it could not.
    std::optional<std::string> open();
    bool isOpen() const { return m_socket >= 0; }
    // Reads the run's registers into `into` (run.count words). The response timeout bounds the
    // whole answer; an answer from another unit, of another protocol or transaction, or with a
    // length that does not match is Broken.
    ReadOutcome read(RegisterRun run, uint16_t* into);
    void close();

    // From any thread: a waiting open or read gives up now, and every later open fails.
    void interrupt();

    // "host:port", for messages.
    const std::string& endpoint() const { return m_endpoint; }

  private:
    using Clock = std::chrono::steady_clock;
    using Deadline = Clock::time_point;

    std::optional<std::string> connectTo(const addrinfo& address);
    std::optional<std::string> sendAll(const uint8_t* bytes, size_t size, Deadline deadline);
    std::optional<std::string> receive(uint8_t* into, size_t size, Deadline deadline);
    std::optional<std::string> waitFor(short event, Deadline deadline);
    void adopt(int socket);
    void forget();
    std::string failure(int error) const;

    std::string m_host;
    uint16_t m_port;
    ModbusSettings m_settings;
    std::string m_endpoint;
    int m_socket{-1};
    uint16_t m_transaction{0};
    // Guards the socket's number against interrupt(): it is shut down there, never closed.
    std::mutex m_socketLock;
    bool m_interrupted{false};
};

} // namespace platform
