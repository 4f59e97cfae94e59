/*
 * Forks one spinning child per online core on construction, and kills and reaps them on
 * destruction.
 */
#include "BusyCores.h"

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace linuxbench {

namespace {

[[noreturn]] void spin(pid_t parent) {
    // Linux sends this signal when the thread that forked ends, so that thread must live as long
    // as the children are needed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0); // the parent went away before the signal was asked for
    volatile unsigned long turns = 0;
    for (;;)
        turns = turns + 1;
}

} // namespace

BusyCores::BusyCores() {
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
    pid_t self = getpid();
    for (long i = 0; i < cores; ++i) {
        pid_t child = fork();
        if (child == 0) spin(self);
        if (child < 0) {
            // The destructor does not run when the constructor throws, so the children already
            // started are ended here.
            stop();
            throw std::runtime_error("cannot start busy process " + std::to_string(i + 1) + " of " +
                                     std::to_string(cores));
        }
        m_children.push_back(child);
    }
}

BusyCores::~BusyCores() {
    stop();
}

void BusyCores::stop() {
    for (pid_t child : m_children)
        kill(child, SIGKILL);
    for (pid_t child : m_children)
        waitpid(child, nullptr, 0);
    m_children.clear();
}

} // namespace linuxbench
