/*
 * Reads closed stops out of a journal and turns them into figures per cause. Opening checks the
 * file's identity and version first, and may fall back to an immutable connection. From there a
 * stop goes through eachStop() to a visitor, typically CauseTally::add(), and figures() asks a
 * callback for the medians, which a running tally cannot give. That callback can be
 * medianDowntime(), where SQLite sorts, or the in-memory lists of causeFigures(); both use bit -1
 * for stops without a trigger bit.
 */
#include "plant/journal/JournalReader.h"

#include "plant/journal/JournalSchema.h"
#include "plant/journal/SqliteDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

namespace platform {

namespace {

// The application id comes first, since another program's user_version means nothing here.
// Versions up to kJournalVersion pass.
void checkJournal(SqliteDatabase& db, const std::string& file) {
    if (db.integer("PRAGMA application_id") != kJournalApplicationId)
        throw JournalError("the journal " + file + ": this file is not a stop journal; give the file that " +
                           "--journal wrote");
    int64_t version = db.integer("PRAGMA user_version");
    if (version > kJournalVersion)
        throw JournalError("the journal " + file + " is of a newer version (" + std::to_string(version) +
                           "); read it with a newer program");
}

// SQLite could not make the shared-memory file a reader of a WAL journal needs.
bool cannotShare(const JournalError& error) {
    // Extended codes keep the primary code in the low byte, so every variant of READONLY or
    // CANTOPEN matches.
    int code = error.code() & 0xFF;
    return code == SQLITE_READONLY || code == SQLITE_CANTOPEN;
}

std::unique_ptr<SqliteDatabase> openForReading(const std::string& file) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored))
        throw JournalError("the journal " + file + " is not there (or is not a file); give the file that " +
                           "--journal wrote");
    auto db = std::make_unique<SqliteDatabase>(file, SqliteDatabase::Mode::ReadOnly);
    db->setBusyTimeout(2000);
    try {
        // The check belongs inside the try: SQLite opens lazily and reads the file only at the
        // first query.
        checkJournal(*db, file);
        return db;
    } catch (const JournalError& error) {
        // No -wal file: no program writes it now, and the file alone holds every stop.
        if (!cannotShare(error) || std::filesystem::exists(file + "-wal", ignored)) throw;
    }
    // An immutable connection uses neither locks nor shared memory, which is right only while
    // nobody writes the file. The check runs again because the first one did not finish.
    db = std::make_unique<SqliteDatabase>(file, SqliteDatabase::Mode::Immutable);
    checkJournal(*db, file);
    return db;
}

// Which stops a cause was a trigger of: its rows in bit_changes, or none for "no trigger bit".
const char* kCauseStops = "SELECT s.closed_ms - s.opened_ms AS downtime FROM stops s "
                          "WHERE s.closed_ms IS NOT NULL AND s.opened_ms >= ?1 AND s.opened_ms < ?2 AND "
                          "(?3 < 0) = NOT EXISTS (SELECT 1 FROM bit_changes b WHERE b.stop_id = s.id AND "
                          "b.word = 'trigger' AND (?3 < 0 OR b.bit = ?3))";

} // namespace

// A missing bound becomes the end of the integer range, so the queries need no variant without
// bounds.
JournalReader::JournalReader(const std::string& file, std::optional<int64_t> since,
                             std::optional<int64_t> until)
    : m_db(openForReading(file)), m_since(since.value_or(INT64_MIN)), m_until(until.value_or(INT64_MAX)) {}

JournalReader::~JournalReader() = default;

// The three inner statements are prepared once and bound anew for each stop. The visitor runs
// while the outer query is still on its row, so a long visit keeps that read open; an exception
// from it ends the walk.
void JournalReader::eachStop(const std::function<void(const JournalStop&)>& visit) {
    auto rows = m_db->prepare(
        "SELECT id, prefix, machine, fault, arrow_x, arrow_y, opened_ms, closed_ms, recovered "
        "FROM stops WHERE closed_ms IS NOT NULL AND opened_ms >= ? AND opened_ms < ? ORDER BY id");
    rows->bind(1, m_since).bind(2, m_until);
    auto triggers = m_db->prepare(
        "SELECT DISTINCT bit FROM bit_changes WHERE stop_id = ? AND word = 'trigger' ORDER BY bit");
    auto first = m_db->prepare("SELECT bit FROM first_causes WHERE stop_id = ? ORDER BY bit");
    auto texts = m_db->prepare("SELECT bit, text FROM causes WHERE stop_id = ?");
    while (rows->step()) {
        // Made new for each row, so no bits or texts carry over from the stop before.
        JournalStop stop;
        stop.id = rows->integer(0);
        stop.prefix = rows->text(1);
        stop.machine = rows->integer(2);
        stop.fault = rows->integer(3);
        stop.arrowX = rows->integer(4);
        stop.arrowY = rows->integer(5);
        stop.opened = rows->integer(6);
        stop.closed = rows->integer(7);
        stop.recovered = rows->integer(8) != 0;
        triggers->bind(1, stop.id);
        // Running to the end also resets the statement, ready for the next stop's id.
        while (triggers->step())
            stop.triggers.push_back(static_cast<int>(triggers->integer(0)));
        first->bind(1, stop.id);
        while (first->step())
            stop.first.push_back(static_cast<int>(first->integer(0)));
        texts->bind(1, stop.id);
        while (texts->step())
            stop.texts[static_cast<int>(texts->integer(0))] = texts->text(1);
        visit(stop);
    }
}

// Counts the matching stops, then fetches only the middle of the sorted downtimes. With bit -1 the
// condition keeps stops that have no trigger row; with bit 3 it keeps those with a trigger row for
// bit 3.
int64_t JournalReader::medianDowntime(int bit) {
    auto count = m_db->prepare(std::string("SELECT count(*) FROM (") + kCauseStops + ")");
    count->bind(1, m_since).bind(2, m_until).bind(3, int64_t{bit});
    int64_t n = count->step() ? count->integer(0) : 0;
    // One step leaves the count on its row; the reset ends that read before the second query.
    count->reset();
    if (n == 0) return 0;
    // The middle one, or the two in the middle; SQLite sorts, in its own bounded memory.
    auto middle = m_db->prepare(std::string(kCauseStops) + " ORDER BY downtime LIMIT ?4 OFFSET ?5");
    middle->bind(1, m_since).bind(2, m_until).bind(3, int64_t{bit});
    // Five stops give LIMIT 1 OFFSET 2, the third; four give LIMIT 2 OFFSET 1, the second and
    // third.
    middle->bind(4, n % 2 ? 1 : 2).bind(5, (n - 1) / 2);
    int64_t sum = 0, got = 0;
    while (middle->step()) {
        sum += middle->integer(0);
        ++got;
    }
    // Divides by the rows that came, as the journal may change between the two queries. Downtimes
    // 10 and 15 give 12.
    return got ? sum / got : 0;
}

// A stop counts in full for each of its triggers, so the totals of all causes may add up to more
// than m_downtime. The first shares do add up to it, apart from rounding.
void CauseTally::add(const JournalStop& stop) {
    ++m_stops;
    m_downtime += stop.downtime();
    std::vector<int> in = stop.triggers.empty() ? std::vector<int>{-1} : stop.triggers;
    for (int bit : in) {
        CauseFigures& cause = m_causes[bit];
        cause.bit = bit;
        auto text = stop.texts.find(bit);
        // An empty text does not wipe one an earlier stop gave.
        if (text != stop.texts.end() && !text->second.empty()) cause.text = text->second; // the latest
        cause.count += 1;
        cause.total += stop.downtime();
    }
    std::vector<int> first = stop.first.empty() ? std::vector<int>{-1} : stop.first;
    for (int bit : first) {
        CauseFigures& cause = m_causes[bit];
        cause.bit = bit;
        cause.first += 1;
        // A stop of 60000 ms with first bits 2 and 5 gives each 30000.
        cause.firstShare += static_cast<double>(stop.downtime()) / static_cast<double>(first.size());
    }
}

std::vector<CauseFigures> CauseTally::figures(const std::function<int64_t(int bit)>& median) const {
    std::vector<CauseFigures> list;
    for (const auto& [bit, kept] : m_causes) {
        // Works on a copy, so the tally keeps its own values and can take more stops afterwards.
        CauseFigures cause = kept;
        // A bit seen only in a stop's first list has count 0 and no downtimes to take a median of.
        if (cause.count > 0) cause.median = median(bit);
        if (cause.text.empty()) cause.text = bit < 0 ? "(no trigger bit)" : "bit " + std::to_string(bit);
        list.push_back(cause);
    }
    // Full ties keep the map's order, the lowest bit first.
    std::stable_sort(list.begin(), list.end(), [](const CauseFigures& a, const CauseFigures& b) {
        if (a.firstShare != b.firstShare) return a.firstShare > b.firstShare;
        return a.total > b.total;
    });
    return list;
}

std::vector<JournalStop> readJournal(const std::string& file, std::optional<int64_t> since,
                                     std::optional<int64_t> until) {
    std::vector<JournalStop> stops;
    JournalReader(file, since, until).eachStop([&stops](const JournalStop& stop) { stops.push_back(stop); });
    return stops;
}

std::vector<CauseFigures> causeFigures(const std::vector<JournalStop>& stops) {
    CauseTally tally;
    std::map<int, std::vector<int64_t>> downtimes;
    for (const JournalStop& stop : stops) {
        tally.add(stop);
        // Files downtimes under the same bits as add() does, so each cause with a count has a list
        // for its median.
        for (int bit : stop.triggers.empty() ? std::vector<int>{-1} : stop.triggers)
            downtimes[bit].push_back(stop.downtime());
    }
    return tally.figures([&downtimes](int bit) -> int64_t {
        std::vector<int64_t>& times = downtimes[bit];
        std::sort(times.begin(), times.end());
        size_t n = times.size();
        if (n == 0) return 0;
        // The same middle as medianDowntime(): of four times it averages indexes 1 and 2, rounding
        // towards zero.
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    });
}

} // namespace platform
