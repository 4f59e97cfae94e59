#pragma once
// The platform's picture source on POSIX: GIF files through giflib, with a memory of what it
// decoded. A load looks at the file again (stat): only a file that is still the version it decoded
// is answered from memory, so a rewritten, replaced or removed file loads exactly as it would
// without the cache. Within one round of loads (one refresh of a window's pictures) each file is
// looked at once. Every load of an unchanged file gives the one picture decoded from it.

#include "platform/picture/PictureFile.h"
#include "platform/toolkit/OpenedFile.h"
#include "platform/toolkit/Picture.h"
#include "platform/toolkit/PictureSource.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class CachedPictureLoader : public PictureSource {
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
    PictureRef load(const std::string& fileName) override;

    // The file that the next load of `fileName` reads (or finds missing) instead of opening the
    // name: the one the file-name service opened when it checked the name. Within a round it is
    // kept for the round; outside one it waits for the next load of that name.
    void offer(const std::string& fileName, OpenedFile file) override;

    // A round of loads that belong together: while one is open, a file already looked at in it
    // is taken to be unchanged. Rounds nest; when the outermost ends, what was seen is forgotten,
    // so the next round notices a file replaced meanwhile.
    void beginRound() override;
    void endRound() override;
    // The open round's number, new for each outermost round; 0 outside one.
    uint64_t round() const override;

    // Pictures held, most recently used first; never more than the capacity.
    std::size_t size() const { return m_entries.size(); }
    // How often a file's identity was looked up, to show that a round looks at each file once.
    long identityChecks() const { return m_identityChecks; }
    // Loads asked of it, successful or not.
    long loads() const { return m_loads; }

  private:
    struct Entry {
        std::string fileName;
        FileIdentity identity;
        PictureRef decoded;
        uint64_t seenInRound{0};
    };
    // A slot keeps its name's storage when the file is taken, for the next round's offers.
    struct Offered {
        std::string fileName;
        OpenedFile file;
        bool held{false};
    };
    // The offered file of that name, taken out of the offers; none when nothing was offered.
    std::optional<OpenedFile> takeOffered(const std::string& fileName);
    bool unchanged(Entry& entry, const std::optional<OpenedFile>& offered);
    bool settled(const FileIdentity& identity) const;
    void keep(Entry entry);

    std::size_t m_capacity;
    Clock m_clock;
    std::vector<Entry> m_entries; // most recently used first
    std::vector<Offered> m_offered;
    uint64_t m_round{0}; // the open round's number; 0 before the first
    int m_roundDepth{0};
    long m_identityChecks{0};
    long m_loads{0};
};

} // namespace platform
