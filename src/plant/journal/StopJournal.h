#pragma once
// The stop journal: one row per stop the host showed, every status bit's rise and fall as the host's
// reads saw them, and an outbox of stop events for the plant. It runs on the panel's thread and writes
// each change in one SQLite transaction (WAL, full sync), so a stop committed survives a crash.
// A stop still open when an earlier program died is closed at the start with its last-seen time.

#include "plant/journal/JournalLock.h"
#include "plant/journal/SqliteDatabase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// What ShowMe was told.
struct StopPlace {
    std::string prefix; // MaschineStr
    int16_t machine{0};
    int16_t arrowX{0};
    int16_t arrowY{0};
    int16_t fault{0};
};

enum class StatusWord { Current, Trigger };
const char* wordName(StatusWord word);

inline constexpr int kCauseTexts = 8; // the bits with a lamp and a text

class StopJournal {
  public:
    using Clock = std::function<int64_t()>; // milliseconds since 1970, UTC

    // Opens the journal, creating it when the file is new; JournalError when the file is not a
    // journal, is of a newer version, cannot be written, or is kept by another running panel.
    // A file size limit is told as a full disk: SIGXFSZ is ignored from here on when nothing else
    // handles it.
    explicit StopJournal(const std::string& file, Clock clock = {});
    ~StopJournal();

    // The stops an earlier program left open, closed now.
    int recoveredAtStart() const { return m_recovered; }

    // A stop begins: the reads until commitStop belong to it and are written with it.
    void beginStop(const StopPlace& place);
    // The stop and what was read since beginStop, in one transaction, with the causes' texts (the
    // window's labels, in the panel's language).
    void commitStop(const std::vector<std::string>& causeTexts);
    // One read of a status word while a stop is open (reads between stops are not a stop's).
    void sawWord(StatusWord word, uint16_t value);
    void closeStop();
    bool stopOpen() const { return m_stop != nullptr; }
    const std::string& openPrefix() const;

    // Called after each committed event, on the panel's thread (the plant link wakes up).
    void onEvent(std::function<void()> listener) { m_onEvent = std::move(listener); }
    const std::string& file() const { return m_db.file(); }

  private:
    struct OpenStop;
    struct BitChange {
        StatusWord word;
        int bit;
        bool rose;
        int64_t at;
        int64_t read; // the word's read within the stop, from 1: rises in one read are ties
    };

    void createOrCheckSchema();
    void recoverOpenStops();
    void writeChanges(const std::vector<BitChange>& changes);
    void writeEvent(const char* kind, int64_t at, const BitChange* change, std::optional<int64_t> downtime);
    std::vector<BitChange> changesOf(StatusWord word, uint16_t value, int64_t at);
    void announce();

    JournalLock m_lock; // before the database: released after it
    SqliteDatabase m_db;
    Clock m_clock;
    int m_recovered{0};
    int64_t m_nextEvent{1};
    std::unique_ptr<OpenStop> m_stop;
    std::function<void()> m_onEvent;
};

} // namespace platform
