/*
 * Wraps one eventfd whose counter starts at zero; raising adds one and nothing here reads it back,
 * which keeps the descriptor readable.
 */
#include "plant/controller/WakeSignal.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

WakeSignal::WakeSignal() : m_descriptor(eventfd(0, EFD_CLOEXEC)) {
    if (m_descriptor < 0)
        throw std::runtime_error("cannot make an eventfd: " + std::string(std::strerror(errno)));
}

WakeSignal::~WakeSignal() {
    ::close(m_descriptor);
}

// Raising again only adds to the counter.
void WakeSignal::raise() {
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(m_descriptor, &one, sizeof one);
}

} // namespace platform
