/*
 * Sends the parent one text line on descriptor 3 and closes it, or does nothing when that
 * descriptor is not open.
 */
#include "ReadySignal.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace benchpeer {

void reportReady(unsigned long window) {
    if (fcntl(kReadyDescriptor, F_GETFD) < 0) return; // started by hand
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User and system time together: 0.020000 s and 0.005000 s give 25000 microseconds.
    long long cpu = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
                    usage.ru_stime.tv_usec;
    char line[64];
    int length = std::snprintf(line, sizeof line, "%lu %lld\n", window, cpu);
    if (write(kReadyDescriptor, line, static_cast<size_t>(length)) != length)
        std::perror("the ready line was not written");
    close(kReadyDescriptor);
}

} // namespace benchpeer
