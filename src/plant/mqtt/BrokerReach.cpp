/*
 * Finds out whether a TCP connection to a host and port can be made, and closes it again at once.
 * The name is resolved first, then its addresses are dialled in turn under one common deadline
 * until one answers. A descriptor given by the caller interrupts the waiting, and the stopping
 * function then decides whether to give up.
 */
#include "plant/mqtt/BrokerReach.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// Only formats the address; NI_NUMERICHOST keeps it from asking a name server.
std::string numeric(const addrinfo& at) {
    char text[INET6_ADDRSTRLEN] = "";
    getnameinfo(at.ai_addr, at.ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST);
    return text;
}

// One address: "" when it answered, else why not.
std::string dial(const addrinfo& at, int wakeFd, const std::function<bool()>& stopping,
                 Clock::time_point until) {
    int s = socket(at.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) return std::strerror(errno);
    std::string why;
    // The socket does not block, so EINPROGRESS is the normal start of a connection and the
    // outcome comes through poll. One that connects at once is writable and passes the same way.
    if (connect(s, at.ai_addr, at.ai_addrlen) != 0 && errno != EINPROGRESS) {
        why = std::strerror(errno);
    } else {
        for (;;) {
            // Worked out anew each round, so wake-ups and interrupted polls do not lengthen the
            // wait.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            if (left <= 0) {
                why = "no answer";
                break;
            }
            pollfd fds[2] = {{s, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
            poll(fds, 2, static_cast<int>(left));
            if (fds[1].revents & POLLIN) {
                // Takes the wake-up off the descriptor, or the next poll would return at once. If
                // it was not meant as a stop, the wait goes on.
                uint64_t count;
                [[maybe_unused]] ssize_t n = read(wakeFd, &count, sizeof count);
                if (stopping()) {
                    why = "stopped";
                    break;
                }
            }
            // Any event means the attempt has ended, not that it succeeded: poll reports errors
            // here without being asked. SO_ERROR tells which, with 0 for connected.
            if (fds[0].revents) {
                int error = 0;
                socklen_t size = sizeof error;
                getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error) why = std::strerror(error);
                break;
            }
        }
    }
    close(s);
    return why;
}

} // namespace

BrokerReach reachBroker(const std::string& host, int port, int wakeFd, const std::function<bool()>& stopping,
                        std::chrono::milliseconds patience) {
    addrinfo hints{};
    // IPv4 and IPv6 alike; AI_ADDRCONFIG below leaves out a family for which this machine has no
    // address.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    // Blocking: a resolver that hangs holds this thread only (the link does not wait for it at exit).
    int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (rc != 0)
        return {false, {}, std::string("the name ") + host + " is not known (" + gai_strerror(rc) + ")"};
    BrokerReach reach;
    // Starts after the name lookup and is shared by all addresses. If the first uses up the time
    // in silence, the next ones fail at once with "no answer".
    auto until = Clock::now() + patience;
    for (addrinfo* at = found; at && !stopping(); at = at->ai_next) {
        std::string why = dial(*at, wakeFd, stopping, until);
        if (why.empty()) {
            reach = {true, numeric(*at), {}};
            break;
        }
        // The first address's reason is kept, as later ones may fail merely because the time is
        // gone.
        if (reach.why.empty()) reach.why = why;
    }
    freeaddrinfo(found);
    // Whole seconds, rounded down: a patience of 5000 ms is told as 5 s.
    if (!reach.answered && reach.why == "no answer")
        reach.why = "no answer within " + std::to_string(patience.count() / 1000) + " s";
    return reach;
}

} // namespace platform
