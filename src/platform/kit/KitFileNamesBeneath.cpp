#include "platform/kit/KitFileNamesBeneath.h"

#if defined(__linux__)
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace platform {

#if defined(__linux__)

namespace {

void closeDescriptor(int descriptor) {
    ::close(descriptor);
}

// glibc has no wrapper for openat2.
int openBeneath(int folder, const char* relative, uint64_t flags, uint64_t resolve) {
    open_how how{};
    how.flags = flags;
    how.resolve = resolve;
    int descriptor = -1;
    do {
        descriptor = static_cast<int>(::syscall(SYS_openat2, folder, relative, &how, sizeof how));
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

bool refusedByTheKernel(int error) {
    // No such call (before 5.6), a sandbox that forbids it, or a kernel that knows the call but not
    // these flags or this size of its argument.
    return error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG;
}

} // namespace

KitFileNamesBeneath::KitFileNamesBeneath(const std::string& folder) {
    m_folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

KitFileNamesBeneath::~KitFileNamesBeneath() {
    if (m_folder >= 0) ::close(m_folder);
}

BeneathLook KitFileNamesBeneath::open(const std::string& relative) const {
    if (m_folder < 0) return {}; // no folder: no file beneath it either
    // Non-blocking, so that a named pipe in the file's place cannot hold the loader up.
    const int descriptor = openBeneath(m_folder, relative.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK,
                                       RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
    if (descriptor >= 0) return {BeneathLook::Opened, OpenedFile(descriptor, closeDescriptor)};
    if (errno == ELOOP) return {BeneathLook::LinkMet, {}};
    if (errno == EXDEV) return {BeneathLook::Leaves, {}};
    if (refusedByTheKernel(errno)) return {BeneathLook::Unavailable, {}};
    return {};
}

#else

KitFileNamesBeneath::KitFileNamesBeneath(const std::string&) {}

KitFileNamesBeneath::~KitFileNamesBeneath() = default;

BeneathLook KitFileNamesBeneath::open(const std::string&) const {
    return {BeneathLook::Unavailable, {}};
}

#endif

} // namespace platform
