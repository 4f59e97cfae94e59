/*
 * Keeps one stop in memory while it is open and mirrors it into SQLite together with numbered
 * events. beginStop, then sawWord into a pending list, then commitStop, which writes what was
 * gathered; from there sawWord writes directly, until closeStop. Row changes and their events
 * share one transaction, and the members in memory that ran ahead of it are put back or dropped
 * when it fails. The listener is called only after a commit. The constructor must check the schema
 * and number the next event before it closes stops left open earlier.
 */
#include "plant/journal/StopJournal.h"

#include "plant/journal/JournalSchema.h"
#include "plant/journal/StopSnapshot.h"
#include "plant/journal/UtcTime.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <exception>

namespace platform {

namespace {
// A write waits this long for a reader's lock: long enough for the plant link's short marks, short
// enough that a journal locked by another program does not hold up the panel.
constexpr int kBusyMilliseconds = 250;
// Lives as long as the program, since openPrefix returns a reference to it when no stop is open.
const std::string kNoPrefix;

// The kernel's answer to a write past the file size limit is SIGXFSZ, which ends the program;
// ignored, the write fails (EFBIG) and the change in hand is not written, as on a full disk.
void survivePastSizeLimit() {
    // Only the default action is replaced; a handler that the program has installed stays in
    // place.
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}
} // namespace

// These words are stored in bit_changes and go out in events; stopSnapshot compares the stored
// word with "current", so both places must change together.
const char* wordName(StatusWord word) {
    return word == StatusWord::Current ? "current" : "trigger";
}

// The open stop in memory. Arrays of two are indexed by StatusWord. The words start at 0, so a bit
// already set at the first read counts as a rise, and a fall can only follow a rise seen within
// the same stop.
struct StopJournal::OpenStop {
    int64_t id{0}; // 0 until committed
    StopPlace place;
    int64_t opened{0};
    std::array<uint16_t, 2> words{0, 0};
    // 0 means no open row, which works because SQLite numbers such rows from 1.
    std::array<std::array<int64_t, 16>, 2> openRow{}; // the bit_changes row of a bit that is set
    std::array<int64_t, 2> reads{0, 0};
    std::vector<BitChange> pending; // read before the stop was committed
};

StopJournal::StopJournal(const std::string& file, Clock clock)
    : m_lock(file), m_db(file, SqliteDatabase::Mode::ReadWrite),
      m_clock(clock ? std::move(clock) : Clock(systemMilliseconds)) {
    survivePastSizeLimit();
    // Set before the schema check, because that may already write.
    m_db.setBusyTimeout(kBusyMilliseconds);
    createOrCheckSchema();
    // Events are numbered here and not by SQLite, since the payload has to contain its own number.
    // With 41 as the highest id the next is 42; an empty table gives 1.
    m_nextEvent = m_db.integer("SELECT coalesce(max(id), 0) + 1 FROM events");
    recoverOpenStops();
}

StopJournal::~StopJournal() = default;

void StopJournal::createOrCheckSchema() {
    int64_t application = m_db.integer("PRAGMA application_id");
    int64_t found = m_db.integer("PRAGMA user_version");
    int64_t objects = m_db.integer("SELECT count(*) FROM sqlite_schema");
    // Only a file with no objects and no application id is taken as new. One that holds tables of
    // another program falls through to the checks below and is left unchanged.
    if (objects == 0 && application == 0) {
        // Outside the transaction, as SQLite cannot switch to WAL within one.
        m_db.exec("PRAGMA journal_mode=WAL");
        SqliteTransaction create(m_db);
        m_db.exec(kJournalSchema);
        m_db.exec("PRAGMA application_id=" + std::to_string(kJournalApplicationId));
        m_db.exec("PRAGMA user_version=" + std::to_string(kJournalVersion));
        create.commit();
    } else if (application != kJournalApplicationId) {
        throw JournalError("the journal " + m_db.file() +
                           ": this is an SQLite database, but not a stop journal; give a new file name");
    } else if (found > kJournalVersion) {
        throw JournalError("the journal " + m_db.file() + " is of version " + std::to_string(found) +
                           ", newer than this program's " + std::to_string(kJournalVersion) +
                           "; use a newer program or a new file");
    }
    m_db.exec("PRAGMA journal_mode=WAL");
    // The -wal and -shm files stay when the panel ends, so that a reader without write access to
    // the folder can open the journal read-only.
    m_db.keepWalFiles();
    // This setting and foreign_keys belong to the connection and not to the file, so they are set
    // at every opening.
    m_db.exec("PRAGMA synchronous=FULL");
    m_db.exec("PRAGMA foreign_keys=ON");
}

void StopJournal::recoverOpenStops() {
    auto open =
        m_db.statement("SELECT id, last_seen_ms, opened_ms FROM stops WHERE closed_ms IS NULL ORDER BY id");
    struct Left {
        int64_t id, lastSeen, opened;
    };
    std::vector<Left> left;
    // The rows are copied out and the query ended first, because the loop below changes closed_ms,
    // the column this query selects by.
    while (open->step())
        left.push_back({open->integer(0), open->integer(1), open->integer(2)});
    open->reset();
    if (left.empty()) return;
    // One transaction for the lot: either all the stops left open are closed with their events, or
    // none is.
    SqliteTransaction recover(m_db);
    auto close = m_db.statement("UPDATE stops SET closed_ms = last_seen_ms, recovered = 1 WHERE id = ?");
    for (const Left& stop : left) {
        close->bind(1, stop.id).run();
        // The event carries the last-seen time and not the present, so the hours the program was
        // down do not count as downtime. Opened at 1000 and last seen at 61500 gives 60.5 s.
        nlohmann::json payload = eventHeader(m_nextEvent, "close", stop.lastSeen);
        payload["stop"] = stopSnapshot(m_db, stop.id);
        payload["downtime_s"] = static_cast<double>(stop.lastSeen - stop.opened) / 1000.0;
        payload["recovered"] = true;
        auto insert = m_db.statement(
            "INSERT INTO events (id, stop_id, kind, at_ms, payload) VALUES (?, ?, 'close', ?, ?)");
        insert->bind(1, m_nextEvent).bind(2, stop.id).bind(3, stop.lastSeen).bind(4, payload.dump()).run();
        ++m_nextEvent;
    }
    recover.commit();
    m_recovered = static_cast<int>(left.size());
}

void StopJournal::beginStop(const StopPlace& place) {
    // A close that cannot be written is told, and the new stop still begins.
    std::exception_ptr closing;
    // closeStop drops the old stop even when it throws, so a new one can take its place. The error
    // is thrown again at the end: a caller that catches a JournalError from here still has a new
    // stop open.
    if (m_stop) try {
            closeStop();
        } catch (const JournalError&) {
            closing = std::current_exception();
        }
    m_stop = std::make_unique<OpenStop>();
    m_stop->place = place;
    m_stop->opened = m_clock();
    if (closing) std::rethrow_exception(closing);
}

void StopJournal::commitStop(const std::vector<std::string>& causeTexts) {
    // Does nothing without a stop, and nothing for one already committed, so a second call writes
    // no second row.
    if (!m_stop || m_stop->id != 0) return;
    OpenStop& stop = *m_stop;
    int64_t nextEvent = m_nextEvent;
    try {
        SqliteTransaction write(m_db);
        auto insert =
            m_db.statement("INSERT INTO stops (prefix, machine, arrow_x, arrow_y, fault, opened_ms, "
                           "last_seen_ms) VALUES (?, ?, ?, ?, ?, ?, ?)");
        insert->bind(1, stop.place.prefix).bind(2, stop.place.machine).bind(3, stop.place.arrowX);
        // The opening time is that of beginStop, while last-seen is now; the two differ by the
        // time in between.
        insert->bind(4, stop.place.arrowY).bind(5, stop.place.fault).bind(6, stop.opened).bind(7, m_clock());
        insert->run();
        // Needed before the commit, because the causes, changes and events below refer to it. On
        // failure the whole stop is dropped, so this id is not left behind.
        stop.id = m_db.lastRowId();
        auto text = m_db.statement("INSERT INTO causes (stop_id, bit, text) VALUES (?, ?, ?)");
        // The position in the list is the bit number; texts past bit 15 are ignored, as a word has
        // 16 bits.
        for (size_t bit = 0; bit < causeTexts.size() && bit < 16; ++bit)
            text->bind(1, stop.id).bind(2, static_cast<int64_t>(bit)).bind(3, causeTexts[bit]).run();
        // The open event goes before the pending changes, so its snapshot lists no causes yet; the
        // rises follow as events of their own. The texts are stored by then, so those events can
        // carry them.
        writeEvent("open", stop.opened, nullptr, std::nullopt);
        writeChanges(stop.pending);
        write.commit();
    } catch (...) {
        m_nextEvent = nextEvent;
        m_stop.reset(); // not committed: the reads that follow belong to no stop
        throw;
    }
    stop.pending.clear();
    announce();
}

// Compares the value with the last one of the same word. From 0x0001 to 0x0005 only bit 2 differs,
// which gives one rise. The read number is the count so far plus one, so this must run before
// sawWord raises the count.
std::vector<StopJournal::BitChange> StopJournal::changesOf(StatusWord word, uint16_t value, int64_t at) {
    std::vector<BitChange> changes;
    uint16_t before = m_stop->words[static_cast<size_t>(word)];
    for (int bit = 0; bit < 16; ++bit) {
        bool was = (before >> bit) & 1U, is = (value >> bit) & 1U;
        if (was != is) changes.push_back({word, bit, is, at, m_stop->reads[static_cast<size_t>(word)] + 1});
    }
    return changes;
}

void StopJournal::sawWord(StatusWord word, uint16_t value) {
    if (!m_stop) return;
    OpenStop& stop = *m_stop;
    size_t w = static_cast<size_t>(word);
    int64_t at = m_clock();
    std::vector<BitChange> changes = changesOf(word, value, at);
    if (stop.id == 0) {
        // Inside ShowMe, before the stop is written: kept for commitStop.
        stop.reads[w] += 1;
        stop.pending.insert(stop.pending.end(), changes.begin(), changes.end());
        stop.words[w] = value;
        return;
    }
    int64_t nextEvent = m_nextEvent;
    SqliteTransaction write(m_db);
    // Written at every read, even when no bit changed: this is the time at which recoverOpenStops
    // closes the stop if the program dies.
    m_db.statement("UPDATE stops SET last_seen_ms = ? WHERE id = ?")->bind(1, at).bind(2, stop.id).run();
    std::array<int64_t, 2> readsBefore = stop.reads;
    uint16_t wordBefore = stop.words[w];
    // The row ids must go back too, or a later fall would be written to a row that was rolled
    // back.
    auto rowsBefore = stop.openRow;
    stop.reads[w] += 1;
    stop.words[w] = value;
    try {
        writeChanges(changes);
        write.commit();
    } catch (...) {
        // Not written: the next read sees the same change again.
        stop.reads = readsBefore;
        stop.words[w] = wordBefore;
        stop.openRow = rowsBefore;
        m_nextEvent = nextEvent;
        throw;
    }
    // A read without changes writes no event, so there is nothing to announce.
    if (!changes.empty()) announce();
}

// Needs a transaction opened by the caller and a stop that has its id. The changes are written in
// order, so a pending fall finds the row its rise has just made.
void StopJournal::writeChanges(const std::vector<BitChange>& changes) {
    OpenStop& stop = *m_stop;
    auto rise = m_db.statement(
        "INSERT INTO bit_changes (stop_id, word, bit, rose_ms, rose_read) VALUES (?, ?, ?, ?, ?)");
    auto fall = m_db.statement("UPDATE bit_changes SET fell_ms = ? WHERE id = ?");
    for (const BitChange& change : changes) {
        size_t w = static_cast<size_t>(change.word);
        if (change.rose) {
            rise->bind(1, stop.id).bind(2, wordName(change.word)).bind(3, change.bit).bind(4, change.at);
            rise->bind(5, change.read).run();
            // Read straight after the insert: writeEvent below inserts into events, which would
            // change the last row id.
            stop.openRow[w][static_cast<size_t>(change.bit)] = m_db.lastRowId();
        } else if (int64_t row = stop.openRow[w][static_cast<size_t>(change.bit)]) {
            fall->bind(1, change.at).bind(2, row).run();
            stop.openRow[w][static_cast<size_t>(change.bit)] = 0;
        }
        // After the row is written, so the snapshot already shows a risen bit and no longer shows
        // a fallen one.
        writeEvent(change.rose ? "rise" : "fall", change.at, &change, std::nullopt);
    }
}

// Runs inside the caller's transaction and advances m_nextEvent; a caller whose transaction fails
// must restore the number. change is null for open and close, and downtime is given only for
// close.
void StopJournal::writeEvent(const char* kind, int64_t at, const BitChange* change,
                             std::optional<int64_t> downtime) {
    OpenStop& stop = *m_stop;
    nlohmann::json payload = eventHeader(m_nextEvent, kind, at);
    payload["stop"] = stopSnapshot(m_db, stop.id);
    if (change) {
        nlohmann::json cause = {{"word", wordName(change->word)}, {"bit", change->bit}};
        std::string text = causeText(m_db, stop.id, change->bit);
        if (!text.empty()) cause["text"] = text;
        payload["change"] = cause;
    }
    if (downtime) payload["downtime_s"] = static_cast<double>(*downtime) / 1000.0;
    auto insert =
        m_db.statement("INSERT INTO events (id, stop_id, kind, at_ms, payload) VALUES (?, ?, ?, ?, ?)");
    insert->bind(1, m_nextEvent).bind(2, stop.id).bind(3, kind).bind(4, at).bind(5, payload.dump()).run();
    ++m_nextEvent;
}

void StopJournal::closeStop() {
    if (!m_stop) return;
    // Taken out first, so a stop that was never committed simply vanishes here, without a row or
    // an event.
    std::unique_ptr<OpenStop> stop = std::move(m_stop);
    if (stop->id == 0) return;
    m_stop = std::move(stop); // for writeEvent
    int64_t at = m_clock();
    int64_t nextEvent = m_nextEvent;
    try {
        SqliteTransaction write(m_db);
        m_db.statement("UPDATE stops SET closed_ms = ?, last_seen_ms = ? WHERE id = ?")
            ->bind(1, at)
            .bind(2, at)
            .bind(3, m_stop->id)
            .run();
        // The downtime is in milliseconds here and becomes seconds in the payload: 90500 is sent
        // as 90.5.
        writeEvent("close", at, nullptr, at - m_stop->opened);
        write.commit();
    } catch (...) {
        // Left open in the file: the next start closes it with its last-seen time.
        m_nextEvent = nextEvent;
        m_stop.reset();
        throw;
    }
    // Before announce, so the listener already finds no stop open.
    m_stop.reset();
    announce();
}

// The reference points into the open stop and is valid only until that stop ends; copy the text to
// keep it longer.
const std::string& StopJournal::openPrefix() const {
    return m_stop ? m_stop->place.prefix : kNoPrefix;
}

void StopJournal::announce() {
    if (m_onEvent) m_onEvent();
}

} // namespace platform
