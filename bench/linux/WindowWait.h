#pragma once
// Waiting for the window manager: a window counts as shown once the server reports it viewable.

#include <functional>

struct _XDisplay;

namespace linuxbench {

bool isViewable(_XDisplay* display, unsigned long window);

// Runs pump (one round of whatever serves the window) until the window is viewable; fails with a
// message that says what to do after five seconds.
void pumpUntilViewable(_XDisplay* display, unsigned long window, const std::function<void()>& pump);

// Returns once the window manager shows windows. openbox announces itself on the root window
// before it is done starting, and a window mapped in that moment is never shown: a probe window
// is mapped again until it shows. Fails after five seconds.
void waitForWindowManager();

} // namespace linuxbench
