/*
 * Rewrites one terminal line by returning the cursor with each update, and ends that line only if
 * something was shown.
 */
#include "ostrel-check/DemoProgressLine.h"

#include <ostream>

namespace player {

void DemoProgressLine::show(int frames, int64_t playedMs, long seconds) {
    if (!m_onTerminal) return;
    m_err << "\rdemo: " << frames << " frames, " << playedMs / 1000 << " of " << seconds << " s played"
          << std::flush;
    m_shown = true;
}

void DemoProgressLine::finish() {
    if (m_shown) m_err << "\n";
    m_shown = false;
}

} // namespace player
