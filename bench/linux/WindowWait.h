#pragma once
// Waiting for the window manager: a window counts as shown once its first Expose has come.

#include <chrono>

struct _XDisplay;

namespace linuxbench {

bool isViewable(_XDisplay* display, unsigned long window);

// How long a window may take to appear; past it, check() fails with a message that says what to do.
class AppearDeadline {
  public:
    AppearDeadline();
    void check() const;

  private:
    std::chrono::steady_clock::time_point m_until;
};

// Sleeps on the connection until the window's first Expose comes, as a program of its own waits
// for it. The window must select ExposureMask.
void waitForExpose(_XDisplay* display, unsigned long window);

// Returns once the window manager shows windows. openbox announces itself on the root window
// before it is done starting, and a window mapped in that moment is never shown: a probe window
// is mapped again until it shows. Fails after five seconds.
void waitForWindowManager();

} // namespace linuxbench
