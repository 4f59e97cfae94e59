#include "platform/picture/CachedPictureLoader.h"

#include "platform/picture/GifLoader.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Whether a time stamp lies at least `margin` seconds before now (a stamp from the future never does).
bool olderThan(const timespec& stamp, const timespec& now, time_t margin) {
    if (stamp.tv_sec < now.tv_sec - margin) return true;
    if (stamp.tv_sec > now.tv_sec - margin) return false;
    return stamp.tv_nsec <= now.tv_nsec;
}

PictureRef sameAs(const Picture& decoded) {
    return std::make_shared<Picture>(decoded.fileName(), decoded.width(), decoded.height(),
                                     decoded.sharedPixels());
}

} // namespace

timespec CachedPictureLoader::wallClock() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

CachedPictureLoader::CachedPictureLoader(std::size_t capacity, Clock clock)
    : m_capacity(std::max<std::size_t>(capacity, 1)), m_clock(clock ? clock : wallClock) {}

PictureRef CachedPictureLoader::load(const std::string& fileName) {
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& entry) { return entry.fileName == fileName; });
    if (found != m_entries.end()) {
        if (unchanged(*found)) {
            std::rotate(m_entries.begin(), found, found + 1);
            return sameAs(*m_entries.front().decoded);
        }
        m_entries.erase(found);
    }
    // Read as the loader reads it: a file that is gone or no picture fails the same way.
    PictureFile file = readPictureFile(fileName);
    PictureRef decoded = loadGifPictureFromMemory(file.bytes, fileName);
    if (settled(file.identity)) keep({fileName, file.identity, decoded, round()});
    return decoded;
}

void CachedPictureLoader::beginRound() {
    if (m_roundDepth++ == 0) ++m_round;
}

void CachedPictureLoader::endRound() {
    if (m_roundDepth > 0) --m_roundDepth;
}

uint64_t CachedPictureLoader::round() const {
    return m_roundDepth > 0 ? m_round : 0;
}

bool CachedPictureLoader::unchanged(Entry& entry) {
    if (entry.seenInRound != 0 && entry.seenInRound == round()) return true;
    ++m_identityChecks;
    if (identityOf(entry.fileName) != entry.identity) return false;
    entry.seenInRound = round();
    return true;
}

bool CachedPictureLoader::settled(const FileIdentity& identity) const {
    const timespec now = m_clock();
    return olderThan(identity.modified, now, kSettleSeconds) &&
           olderThan(identity.changed, now, kSettleSeconds);
}

void CachedPictureLoader::keep(Entry entry) {
    if (m_entries.size() >= m_capacity) m_entries.pop_back();
    m_entries.insert(m_entries.begin(), std::move(entry));
}

} // namespace platform
