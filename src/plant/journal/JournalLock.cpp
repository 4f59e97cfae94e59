/*
 * Opens the journal file, creating it when missing, and takes a non-blocking exclusive flock that
 * lasts as long as the descriptor; a refusal becomes a JournalError.
 */
#include "plant/journal/JournalLock.h"

#include "plant/journal/SqliteDatabase.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

JournalLock::JournalLock(const std::string& file) {
    // The mode SQLite gives a new database, so that readers of other accounts may read it as before.
    m_fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        throw JournalError("the journal " + file + ": " + std::strerror(errno) +
                           " (check that the folder exists and the file may be written)");
    if (flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept first, because close() may overwrite errno. The descriptor is closed here since the
        // destructor does not run for a constructor that throws.
        int error = errno;
        close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK)
            throw JournalError("the journal " + file +
                               " is kept by another running panel; a journal has one writer, so give this "
                               "panel its own file with --journal");
        throw JournalError("the journal " + file + ": " + std::strerror(error) + " (cannot lock it)");
    }
}

JournalLock::~JournalLock() {
    // Closing the descriptor gives up the lock; the file stays.
    if (m_fd >= 0) close(m_fd);
}

} // namespace platform
