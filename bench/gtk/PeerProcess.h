#pragma once
// A popup program run as a child process: started with descriptor 3 open for its ready line,
// timed from just before the start to that line, watched through its CPU clock and
// /proc/PID/status while it runs, and ended by SIGTERM unless it ends itself.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace benchpeer {

struct Ready {
    double wallSeconds; // from just before the start to the ready line
    double cpuSeconds;  // the child's own CPU time when it wrote the line
    unsigned long window;
};

struct Memory {
    long peakKilobytes;     // VmHWM
    long residentKilobytes; // VmRSS
};

class PeerProcess {
  public:
    explicit PeerProcess(const std::vector<std::string>& command);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Fails when the line does not come within five seconds or the child ends first.
    Ready waitReady();
    // The child's CPU time so far, to the nanosecond (its process CPU clock).
    double cpuSeconds() const;
    Memory memory() const;
    // Of all its threads together.
    long voluntarySwitches() const;

    // Waits for a child that ends itself; fails unless it ended with status 0. Returns its peak
    // resident memory in kilobytes.
    long waitForExit();
    void terminate();

  private:
    long statusField(const char* name) const;

    std::string m_name;
    pid_t m_pid{-1};
    int m_readyPipe{-1};
    std::chrono::steady_clock::time_point m_started;
};

} // namespace benchpeer
