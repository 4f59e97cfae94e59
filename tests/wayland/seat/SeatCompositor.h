#pragma once
// The seat compositor (seat-compositor.c) as a child process with a socket folder of its own: the
// test says what the seat has and does, and waits for each command's answer.

#include "platform/toolkit/FormGeometry.h"

#include <string>
#include <vector>

#include <sys/types.h>

namespace seattest {

enum Capability { kPointer = 1, kKeyboard = 2, kTouch = 4 };

class SeatCompositor {
  public:
    // Starts it and points WAYLAND_DISPLAY at its socket; fails when it does not start.
    SeatCompositor();
    ~SeatCompositor();
    SeatCompositor(const SeatCompositor&) = delete;
    SeatCompositor& operator=(const SeatCompositor&) = delete;

    // One command; the lines it printed before its "ok".
    std::vector<std::string> command(const std::string& line);
    // The surfaces above the top-level, in output pixels, as the compositor has them now.
    std::vector<platform::PixelRect> surfaces();

  private:
    std::string readLine();

    std::string m_folder;
    pid_t m_pid{-1};
    int m_toChild{-1};
    int m_fromChild{-1};
    std::string m_pending;
};

} // namespace seattest
