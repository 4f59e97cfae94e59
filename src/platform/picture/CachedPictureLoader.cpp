/*
 * Answers picture loads from a small list of decoded GIFs, ordered by last use, after checking
 * that the file still has the identity it was decoded from. load() consults the open round first,
 * then a file handed over through offer(), and otherwise goes by the name. Rounds are told apart
 * by number, so ending one needs no change to the entries. The counters, entries and offers are
 * shared without a lock.
 */
#include "platform/picture/CachedPictureLoader.h"

#include "platform/picture/GifLoader.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Whether a time stamp lies at least `margin` seconds before now (a stamp from the future never does).
bool olderThan(const timespec& stamp, const timespec& now, time_t margin) {
    // With a margin of 2 s and a clock at 100.5 s, a stamp of 98.5 s counts as older and one of
    // 98.6 s does not; nanoseconds decide only when the seconds are equal.
    if (stamp.tv_sec < now.tv_sec - margin) return true;
    if (stamp.tv_sec > now.tv_sec - margin) return false;
    return stamp.tv_nsec <= now.tv_nsec;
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
    ++m_loads;
    auto found = std::find_if(m_entries.begin(), m_entries.end(),
                              [&](const Entry& entry) { return entry.fileName == fileName; });
    // The test against 0 is needed because round() is 0 outside a round, as is the mark of an
    // entry stored there; the two would match and skip the identity check.
    const bool seen = found != m_entries.end() && found->seenInRound != 0 && found->seenInRound == round();
    const std::optional<OpenedFile> offered = seen ? std::nullopt : takeOffered(fileName);
    if (found != m_entries.end()) {
        if (seen || unchanged(*found, offered)) {
            // Moves the entry to the front and shifts those before it back by one, keeping their
            // order.
            std::rotate(m_entries.begin(), found, found + 1);
            return m_entries.front().decoded;
        }
        // Removed before the file is read, so a failing load leaves no outdated picture behind and
        // a later keep() adds no second entry of that name.
        m_entries.erase(found);
    }
    // Read as the loader reads it: a file that is gone or no picture fails the same way.
    PictureFile file = !offered ? readPictureFile(fileName) : readOpenPictureFile(offered->descriptor());
    PictureRef decoded = loadGifPictureFromMemory(file.bytes, fileName);
    // A file changed too recently is still returned, but not remembered.
    if (settled(file.identity)) keep({fileName, file.identity, decoded, round()});
    return decoded;
}

void CachedPictureLoader::offer(const std::string& fileName, OpenedFile file) {
    Offered* slot = nullptr;
    for (Offered& offered : m_offered) {
        if (offered.held && offered.fileName == fileName) {
            slot = &offered;
            break;
        }
        if (!offered.held && !slot) slot = &offered;
    }
    // Offers that no load took (a load that failed before it read) are not kept for ever.
    constexpr std::size_t kMostOffered = 16;
    if (!slot && m_offered.size() < kMostOffered) slot = &m_offered.emplace_back();
    // With 16 slots held under other names, the next offer replaces the one in the first slot.
    if (!slot) slot = &m_offered.front();
    slot->fileName = fileName;
    slot->file = std::move(file);
    slot->held = true;
}

std::optional<OpenedFile> CachedPictureLoader::takeOffered(const std::string& fileName) {
    for (Offered& offered : m_offered) {
        if (!offered.held || offered.fileName != fileName) continue;
        offered.held = false;
        return std::optional<OpenedFile>(std::move(offered.file));
    }
    return std::nullopt;
}

void CachedPictureLoader::beginRound() {
    // Only the outermost call starts a new number, so nested rounds share it. The first is 1,
    // which leaves 0 to mean that no round is open.
    if (m_roundDepth++ == 0) ++m_round;
}

void CachedPictureLoader::endRound() {
    // An end without a beginning is ignored, and an inner end keeps the offers for the outer
    // round.
    if (m_roundDepth == 0 || --m_roundDepth > 0) return;
    for (Offered& offered : m_offered) {
        offered.file = OpenedFile();
        offered.held = false;
    }
}

uint64_t CachedPictureLoader::round() const {
    return m_roundDepth > 0 ? m_round : 0;
}

bool CachedPictureLoader::unchanged(Entry& entry, const std::optional<OpenedFile>& offered) {
    ++m_identityChecks;
    if ((offered ? identityOfOpen(offered->descriptor()) : identityOf(entry.fileName)) != entry.identity)
        return false;
    // Later loads in this round skip the identity check; outside a round this stores 0, which
    // load() does not accept as seen.
    entry.seenInRound = round();
    return true;
}

bool CachedPictureLoader::settled(const FileIdentity& identity) const {
    const timespec now = m_clock();
    return olderThan(identity.modified, now, kSettleSeconds) &&
           olderThan(identity.changed, now, kSettleSeconds);
}

void CachedPictureLoader::keep(Entry entry) {
    // The last entry is the one unused for longest, because load() moves each hit to the front and
    // new entries are inserted there.
    if (m_entries.size() >= m_capacity) m_entries.pop_back();
    m_entries.insert(m_entries.begin(), std::move(entry));
}

} // namespace platform
