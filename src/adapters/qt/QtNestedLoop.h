#pragma once
// A message box's wait as a nested QEventLoop, so that the host's widgets, timers and sockets keep
// running while the operator reads it.
//   platform::QtNestedLoop nested;   screen.setNestedLoop(&nested);
// Header-only and without moc, so that the component's libraries link no Qt.

#include "platform/toolkit/NestedLoop.h"

#include <QEventLoop>

#include <vector>

namespace platform {

class QtNestedLoop : public NestedLoop {
  public:
    void run() override {
        QEventLoop loop;
        m_running.push_back(&loop);
        loop.exec();
        m_running.pop_back();
    }
    void quit() override {
        if (!m_running.empty()) m_running.back()->quit();
    }

  private:
    std::vector<QEventLoop*> m_running; // innermost last
};

} // namespace platform
