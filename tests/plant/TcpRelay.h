#pragma once
// A TCP relay on 127.0.0.1 that the test can cut and restore, as a network link between two sites
// is: cut, nothing passes either way and no new connection gets through, until it is restored.
// (Cut this way rather than refused: mosquitto 2.0.11's bridge may not try again after a refused
// attempt.)

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TcpRelay {
  public:
    explicit TcpRelay(int target) : m_target(target), m_port(freePort()) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = address(m_port);
        bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(m_listener, 16);
        m_thread = std::thread([this] { run(); });
    }
    ~TcpRelay() {
        m_running = false;
        m_thread.join();
        for (auto [a, b] : m_pairs) {
            close(a);
            close(b);
        }
        close(m_listener);
    }
    int port() const { return m_port; }

    void cut() { m_cut = true; }
    void restore() { m_cut = false; }

  private:
    static sockaddr_in address(int port) {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return at;
    }
    void run() {
        while (m_running) {
            if (m_cut) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (auto [a, b] : m_pairs) {
                fds.push_back({a, POLLIN, 0});
                fds.push_back({b, POLLIN, 0});
            }
            poll(fds.data(), fds.size(), 50);
            size_t polled = m_pairs.size();
            if (fds[0].revents & POLLIN) {
                int in = accept(m_listener, nullptr, nullptr);
                int out = socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in at = address(m_target);
                if (connect(out, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0) {
                    m_pairs.emplace_back(in, out);
                } else {
                    close(in);
                    close(out);
                }
            }
            for (size_t i = 0; i < polled; ++i) {
                auto [a, b] = m_pairs[i];
                bool ended = !pass(fds[1 + 2 * i], b) || !pass(fds[2 + 2 * i], a);
                if (ended) {
                    close(a);
                    close(b);
                    m_pairs.erase(m_pairs.begin() + static_cast<long>(i));
                    break; // the poll set is stale now
                }
            }
        }
    }
    // False when the side has ended.
    static bool pass(const pollfd& from, int to) {
        if (!from.revents) return true;
        char buffer[16384];
        ssize_t n = read(from.fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        for (ssize_t sent = 0; sent < n;) {
            ssize_t w = write(to, buffer + sent, static_cast<size_t>(n - sent));
            if (w <= 0) return false;
            sent += w;
        }
        return true;
    }

    int m_target, m_port;
    int m_listener{-1};
    std::atomic<bool> m_running{true}, m_cut{false};
    std::thread m_thread;
    std::vector<std::pair<int, int>> m_pairs;
};
