#pragma once
// One Modbus TCP client connection to a controller. Used by one thread at a time (its owner keeps
// a lock), except for interrupt(), which any thread may call to make a waiting open or read return
// at once.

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
        Pending,   // collect() without waiting: the answer is not whole yet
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
    // read() in two steps: the request goes out now, its answer is collected later, by waiting
    // (within the response timeout counted from the request) or by looking whether it is whole.
    std::optional<std::string> request(RegisterRun run);
    ReadOutcome collect(uint16_t* into, bool wait);
    bool awaitingAnswer() const { return m_awaiting; }
    // Closes a connection the controller has closed, or written to unasked, since its last answer:
    // a device may close after each answer, and the next request belongs on a new connection.
    bool closedByPeer();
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
    // Into m_answer up to `size` bytes; Pending when not waiting and they are not there yet.
    std::optional<ReadOutcome> receive(size_t size, bool wait);
    ReadOutcome broken(const std::string& reason);
    ReadOutcome garbage(const std::string& what);
    ReadOutcome parsed(uint16_t* into);
    std::optional<std::string> waitFor(short event, Deadline deadline);
    void adopt(int socket);
    void forget();
    std::string failure(int error) const;
    std::string exceptionText(int code) const;

    std::string m_host;
    uint16_t m_port;
    ModbusSettings m_settings;
    std::string m_endpoint;
    int m_socket{-1};
    uint16_t m_transaction{0};
    // The request whose answer is awaited, and what of the answer has come.
    bool m_awaiting{false};
    RegisterRun m_run{};
    Deadline m_deadline{};
    uint8_t m_answer[7 + 254]{};
    size_t m_received{0};
    // Guards the socket's number against interrupt(): it is shut down there, never closed.
    std::mutex m_socketLock;
    bool m_interrupted{false};
};

} // namespace platform
