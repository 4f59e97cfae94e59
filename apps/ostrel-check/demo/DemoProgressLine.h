#pragma once
// The headless demo's progress on one line of a terminal, written over in place; nothing where no
// one watches (a file or a pipe).

#include <cstdint>
#include <iosfwd>

namespace player {

class DemoProgressLine {
  public:
    DemoProgressLine(std::ostream& err, bool onTerminal) : m_err(err), m_onTerminal(onTerminal) {}

    void show(int frames, int64_t playedMs, long seconds);
    // Leaves the line so that what follows starts on a line of its own.
    void finish();

  private:
    std::ostream& m_err;
    bool m_onTerminal{false};
    bool m_shown{false};
};

} // namespace player
