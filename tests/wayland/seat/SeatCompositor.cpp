/*
 * Runs the seat compositor as a child process and talks to it in lines over two pipes. The
 * constructor forks it and waits for its ready line; after that each command is written to its
 * stdin and answered on its stdout by lines up to "ok". Both go through one buffered line reader,
 * so commands must run one at a time.
 */
#include "SeatCompositor.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace seattest {

SeatCompositor::SeatCompositor() {
    char folder[] = "/tmp/seat-compositor.XXXXXX";
    if (!::mkdtemp(folder)) throw std::runtime_error("cannot make the compositor's socket folder");
    m_folder = folder;
    int down[2];
    int up[2];
    // Close-on-exec leaves the child only the dup2 copies, so the parent's close of its write end
    // is what ends the child's input.
    if (::pipe2(down, O_CLOEXEC) != 0 || ::pipe2(up, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the pipes to the compositor");
    m_pid = ::fork();
    if (m_pid == 0) {
        ::dup2(down[0], STDIN_FILENO);
        ::dup2(up[1], STDOUT_FILENO);
        ::setenv("XDG_RUNTIME_DIR", m_folder.c_str(), 1);
        ::execl(OSTREL_SEAT_COMPOSITOR, OSTREL_SEAT_COMPOSITOR, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(down[0]);
    ::close(up[1]);
    m_toChild = down[1];
    m_fromChild = up[0];
    std::string ready = readLine();
    // "ready wayland-1" becomes folder/wayland-1, an absolute path that libwayland takes without
    // this process's XDG_RUNTIME_DIR.
    if (ready.rfind("ready ", 0) != 0)
        throw std::runtime_error("the seat compositor did not start: " + ready);
    ::setenv("WAYLAND_DISPLAY", (m_folder + "/" + ready.substr(6)).c_str(), 1);
}

SeatCompositor::~SeatCompositor() {
    // Its input closed, it ends.
    ::close(m_toChild);
    int status = 0;
    if (m_pid > 0) ::waitpid(m_pid, &status, 0);
    ::close(m_fromChild);
    // The error_code overload reports failure without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string SeatCompositor::readLine() {
    for (;;) {
        // One read may bring several lines: from "a\nok\n" this returns "a" and keeps "ok\n" for
        // the next call.
        size_t end = m_pending.find('\n');
        if (end != std::string::npos) {
            std::string line = m_pending.substr(0, end);
            m_pending.erase(0, end + 1);
            return line;
        }
        char chunk[256];
        ssize_t got = ::read(m_fromChild, chunk, sizeof chunk);
        if (got <= 0) return "(the compositor ended)";
        m_pending.append(chunk, static_cast<size_t>(got));
    }
}

std::vector<std::string> SeatCompositor::command(const std::string& line) {
    std::string sent = line + "\n";
    if (::write(m_toChild, sent.data(), sent.size()) != static_cast<ssize_t>(sent.size()))
        throw std::runtime_error("the seat compositor takes no more commands");
    std::vector<std::string> printed;
    for (std::string answer = readLine(); answer != "ok"; answer = readLine()) {
        if (answer == "(the compositor ended)") throw std::runtime_error("the seat compositor ended");
        printed.push_back(answer);
    }
    return printed;
}

std::vector<platform::PixelRect> SeatCompositor::surfaces() {
    std::vector<platform::PixelRect> found;
    for (const std::string& line : command("surfaces")) {
        std::istringstream words(line);
        std::string kind;
        platform::PixelRect r;
        // Lines without a word and four numbers are skipped.
        if (words >> kind >> r.x >> r.y >> r.width >> r.height) found.push_back(r);
    }
    return found;
}

} // namespace seattest
