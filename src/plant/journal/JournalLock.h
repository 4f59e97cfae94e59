#pragma once
// The one writer of a journal file: an exclusive flock on the file, held while the journal is open.
// A second panel given the same file meets it and is refused before it touches anything. SQLite's
// own locks are fcntl locks, which Linux keeps apart from flock.

#include <string>

namespace platform {

class JournalLock {
  public:
    // JournalError when another program (or another journal of this one) holds the file.
    explicit JournalLock(const std::string& file);
    ~JournalLock();
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

  private:
    int m_fd{-1};
};

} // namespace platform
