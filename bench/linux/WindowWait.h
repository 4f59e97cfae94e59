#pragma once
// Waiting for the window manager: a window counts as shown once the server reports it viewable.

#include <functional>

struct _XDisplay;

namespace linuxbench {

bool isViewable(_XDisplay* display, unsigned long window);

// Runs pump (one round of whatever serves the window) until the window is viewable; fails with a
// message that says what to do after five seconds.
void pumpUntilViewable(_XDisplay* display, unsigned long window, const std::function<void()>& pump);

} // namespace linuxbench
