#pragma once
// The popups' side of the start-up measurement: once the window is on the screen and its first
// frame drawn there, one line on descriptor 3 (when the parent opened it): the X window and the
// process's CPU time so far, "<window id> <CPU microseconds>\n".

namespace benchpeer {

constexpr int kReadyDescriptor = 3;

void reportReady(unsigned long window);

} // namespace benchpeer
