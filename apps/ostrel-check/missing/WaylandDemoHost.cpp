/*
 * Throws std::runtime_error at once, so no status is returned and neither output stream is written
 * to.
 */
#include "ostrel-check/WaylandDemoHost.h"

#include <stdexcept>

namespace player {

int runDemoOnWayland(const WaylandDemoOptions&, const ControllerLink&, HostJournal&, std::ostream&,
                     std::ostream&) {
    throw std::runtime_error("this binary is built without the Wayland backend");
}

} // namespace player
