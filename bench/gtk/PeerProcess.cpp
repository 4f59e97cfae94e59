/*
 * Spawns a popup program with the write end of a pipe as its ready descriptor, then reads its
 * window id and CPU time from that pipe. While the child runs, its process CPU clock and the files
 * under /proc supply the idle figures, so these must be read before the child is reaped. Reaping,
 * by waitForExit or terminate, sets m_pid to -1, which tells the destructor that no child is left
 * to end. Failures are thrown as runtime_error, prefixed with the program's path.
 */
#include "PeerProcess.h"

#include "ReadySignal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace benchpeer {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLongestWaitMs = 5000;

[[noreturn]] void fail(const std::string& name, const std::string& what) {
    throw std::runtime_error(name + ": " + what);
}

} // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& command) : m_name(command.at(0)) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) fail(m_name, std::strerror(errno));
    m_readyPipe = ends[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy, so the child keeps descriptor 3 alone.
    posix_spawn_file_actions_adddup2(&actions, ends[1], kReadyDescriptor);
    // These pointers borrow the strings in command, which outlive the spawn call; the closing null
    // ends the list.
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    m_started = Clock::now();
    int failure = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or a child that dies early would never show as end of
    // file in waitReady.
    close(ends[1]);
    // posix_spawn returns the error number itself. The pipe is closed here because a throwing
    // constructor never reaches the destructor.
    if (failure != 0) {
        m_pid = -1;
        close(m_readyPipe);
        fail(m_name, std::string("cannot start: ") + std::strerror(failure));
    }
}

PeerProcess::~PeerProcess() {
    if (m_pid > 0) terminate();
    if (m_readyPipe >= 0) close(m_readyPipe);
}

Ready PeerProcess::waitReady() {
    std::string line;
    // The deadline counts from the start, not from this call: called 2000 ms after the start, it
    // waits at most 3000 ms more.
    auto until = m_started + std::chrono::milliseconds(kLongestWaitMs);
    while (line.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd ready{m_readyPipe, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) == 0)
            fail(m_name, "no window within five seconds (does a window manager run?)");
        char part[64];
        ssize_t got = read(m_readyPipe, part, sizeof part);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail(m_name, "ended before its window was shown");
        line.append(part, static_cast<size_t>(got));
    }
    // Taken before parsing, so only the wait counts. A line "4194307 85000" gives window 4194307
    // and 0.085 CPU seconds.
    double wall = std::chrono::duration<double>(Clock::now() - m_started).count();
    std::istringstream words(line);
    unsigned long window = 0;
    long long cpuMicroseconds = 0;
    if (!(words >> window >> cpuMicroseconds)) fail(m_name, "an unreadable ready line: " + line);
    return {wall, static_cast<double>(cpuMicroseconds) / 1e6, window};
}

double PeerProcess::cpuSeconds() const {
    clockid_t clock;
    timespec now{};
    if (clock_getcpuclockid(m_pid, &clock) != 0 || clock_gettime(clock, &now) != 0)
        fail(m_name, "its CPU clock cannot be read");
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long PeerProcess::statusField(const char* name) const {
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    std::string key;
    const std::string wanted = std::string(name) + ":";
    while (status >> key) {
        if (key == wanted) {
            long value = 0;
            status >> value;
            return value;
        }
        // Skips the rest of the line, so that the next word read is a key again.
        status.ignore(4096, '\n');
    }
    fail(m_name, std::string("no ") + name + " in its /proc status");
}

Memory PeerProcess::memory() const {
    return {statusField("VmHWM"), statusField("VmRSS")};
}

long PeerProcess::voluntarySwitches() const {
    // Every thread's: a toolkit's helper threads wake too.
    long switches = 0;
    const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks)) {
        // A thread that ended since the listing leaves nothing to read and adds nothing to the
        // sum.
        std::ifstream status(task.path() / "status");
        std::string key;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:") {
                long value = 0;
                status >> value;
                switches += value;
                break;
            }
            status.ignore(4096, '\n');
        }
    }
    return switches;
}

long PeerProcess::waitForExit() {
    int status = 0;
    rusage usage{};
    // Given up before the wait, so that a failure thrown below cannot make the destructor signal a
    // reaped process id.
    pid_t pid = std::exchange(m_pid, -1);
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(m_name, "did not end cleanly");
    return usage.ru_maxrss;
}

void PeerProcess::terminate() {
    pid_t pid = std::exchange(m_pid, -1);
    kill(pid, SIGTERM);
    int status = 0;
    // Waits without a time limit until the child is gone, leaving no zombie; a signal merely
    // restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace benchpeer
