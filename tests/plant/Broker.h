#pragma once
// A mosquitto broker of the test's own on a free port of 127.0.0.1, with a generated configuration
// (never the system's service), and mosquitto_sub as a subscriber no one here wrote.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline int freePort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

inline bool accepting(int port) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return ok;
}

// Runs `arguments` with standard output (and error) into `output`; the child's process id.
inline pid_t spawn(const std::vector<std::string>& arguments, const std::string& output) {
    pid_t child = fork();
    if (child == 0) {
        FILE* out = std::fopen(output.c_str(), "a");
        if (out) {
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::vector<char*> argv;
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

inline void stopProcess(pid_t& pid, int signal) {
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
}

// Waits for `done` up to a generous deadline: a wait, not a speed goal.
template <class Done> bool eventually(Done done, std::chrono::seconds patience = std::chrono::seconds(20)) {
    auto until = std::chrono::steady_clock::now() + patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class Broker {
  public:
    // `extra`: more configuration lines for the listener (or more listeners); `name` tells two
    // brokers of one test apart.
    Broker(const std::filesystem::path& folder, const std::string& extra = "",
           const std::string& name = "broker")
        : m_folder(folder / name), m_port(freePort()) {
        std::filesystem::create_directories(m_folder / "broker");
        std::ofstream(m_folder / "broker.conf")
            << "listener " << m_port
            << " 127.0.0.1\n"
            // Started as root, mosquitto would run as the user "mosquitto", who may not write the folder.
            << "user " << getpwuid(getuid())->pw_name << "\n"
            << (extra.find("allow_anonymous") == std::string::npos ? "allow_anonymous true\n" : "")
            // Saved at every change, so a broker killed with SIGKILL keeps its sessions and queues.
            << "persistence true\npersistence_location " << (m_folder / "broker").string() << "/\n"
            << "autosave_interval 1\nautosave_on_changes true\n"
            << extra;
        start();
    }
    ~Broker() { stopProcess(m_pid, SIGTERM); }

    void start() {
        m_pid = spawn({"mosquitto", "-c", (m_folder / "broker.conf").string()},
                      (m_folder / "broker.log").string());
        ASSERT_TRUE(eventually([this] { return accepting(m_port); })) << log();
    }
    void kill9() { stopProcess(m_pid, SIGKILL); }
    // A restart as an operator does it: the broker saves its sessions and ends.
    void stop() { stopProcess(m_pid, SIGTERM); }
    // Frozen as a hung host is: the connections stay, nothing is answered.
    void freeze() { kill(m_pid, SIGSTOP); }
    void thaw() { kill(m_pid, SIGCONT); }
    int port() const { return m_port; }
    std::string log() const {
        std::ifstream in(m_folder / "broker.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::filesystem::path m_folder;
    int m_port;
    pid_t m_pid{-1};
};

// mosquitto_sub with a persistent session at QoS 1, every message as "topic payload" on a line.
class Subscriber {
  public:
    Subscriber(const std::filesystem::path& folder, int port, const std::string& topic,
               const std::string& name = "sub")
        : m_file((folder / (name + ".out")).string()) {
        m_pid = spawn({"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", topic, "-q", "1",
                       "-c", "-i", "test-" + name, "-v"},
                      m_file);
    }
    ~Subscriber() { stopProcess(m_pid, SIGTERM); }

    std::vector<std::string> lines() const {
        std::ifstream in(m_file);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);)
            all.push_back(line);
        return all;
    }
    // The payloads of the messages on topics ending in `suffix`.
    std::vector<std::string> payloads(const std::string& suffix) const {
        std::vector<std::string> found;
        for (const std::string& line : lines()) {
            size_t space = line.find(' ');
            if (space == std::string::npos) continue;
            std::string topic = line.substr(0, space);
            if (topic.size() >= suffix.size() &&
                topic.compare(topic.size() - suffix.size(), suffix.size(), suffix) == 0)
                found.push_back(line.substr(space + 1));
        }
        return found;
    }

  private:
    std::string m_file;
    pid_t m_pid{-1};
};
