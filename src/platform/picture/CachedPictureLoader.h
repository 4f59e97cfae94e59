#pragma once
// The platform's picture loader with a memory of what it decoded. Every load looks at the file
// again (stat): only a file that is still the version it decoded is answered from memory, so a
// rewritten, replaced or removed file loads exactly as it would without the cache. Each load
// gives a picture object of its own; decoded pixels are shared between them.

#include "platform/picture/PictureFile.h"
#include "platform/toolkit/Picture.h"

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace platform {

class CachedPictureLoader {
  public:
    // The wall clock that file times are stamped from.
    using Clock = timespec (*)();
    static timespec wallClock();

    static constexpr std::size_t kDefaultCapacity = 32;
    // A file younger than this is decoded on every load: a file system stamps times coarsely (FAT
    // in steps of two seconds), so a rewrite just after it might carry the very same identity.
    static constexpr time_t kSettleSeconds = 2;

    explicit CachedPictureLoader(std::size_t capacity = kDefaultCapacity, Clock clock = wallClock);

    // As loadGifPicture: the picture, or failure 53 (no such file) / 481 (not a picture).
    PictureRef load(const std::string& fileName);

    // Pictures held, most recently used first; never more than the capacity.
    std::size_t size() const { return m_entries.size(); }

  private:
    struct Entry {
        std::string fileName;
        FileIdentity identity;
        PictureRef decoded;
    };
    bool settled(const FileIdentity& identity) const;
    void keep(Entry entry);

    std::size_t m_capacity;
    Clock m_clock;
    std::vector<Entry> m_entries; // most recently used first
};

} // namespace platform
