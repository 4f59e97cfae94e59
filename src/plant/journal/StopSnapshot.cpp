/*
 * Builds the JSON of events from the journal's tables. StopJournal calls it inside its write
 * transaction, on the same connection, so the snapshot includes rows not yet committed. Statements
 * come from the connection's cache and are reset when their use goes out of scope.
 */
#include "plant/journal/StopSnapshot.h"

#include "plant/journal/UtcTime.h"

#include <nlohmann/json.hpp>

#include <map>

namespace platform {

nlohmann::json eventHeader(int64_t eventId, const char* kind, int64_t at) {
    return {{"event", eventId}, {"kind", kind}, {"time", utcText(at)}};
}

// Gives an empty string when the bit has no text, which writeEvent takes as a sign to leave the
// field out.
std::string causeText(SqliteDatabase& db, int64_t stopId, int bit) {
    auto text = db.statement("SELECT text FROM causes WHERE stop_id = ? AND bit = ?");
    text->bind(1, stopId).bind(2, bit);
    return text->step() ? text->text(0) : std::string();
}

nlohmann::json stopSnapshot(SqliteDatabase& db, int64_t stopId) {
    nlohmann::json stop;
    auto row =
        db.statement("SELECT prefix, machine, arrow_x, arrow_y, fault, opened_ms FROM stops WHERE id = ?");
    row->bind(1, stopId);
    // An unknown stop gives a JSON null and not an empty object.
    if (!row->step()) return stop;
    stop = {{"id", stopId},
            {"prefix", row->text(0)},
            {"machine", row->integer(1)},
            {"arrow", {{"x", row->integer(2)}, {"y", row->integer(3)}}},
            {"fault", row->integer(4)},
            {"opened", utcText(row->integer(5))}};
    // Ends this read now; the use itself lasts until the function returns.
    row->reset();

    // The bits set now: a rise without its fall.
    struct Set {
        bool current{false}, trigger{false};
        std::string text;
    };
    // Keyed by bit, because a bit set in both words comes as two rows. Bit 3 up in both becomes
    // one entry with current and trigger true.
    std::map<int64_t, Set> set;
    // The left join keeps bits that have no text; coalesce turns the missing text into an empty
    // one.
    auto bits =
        db.statement("SELECT b.word, b.bit, coalesce(c.text, '') FROM bit_changes b LEFT JOIN causes c "
                     "ON c.stop_id = b.stop_id AND c.bit = b.bit WHERE b.stop_id = ? AND b.fell_ms IS NULL "
                     "ORDER BY b.bit");
    bits->bind(1, stopId);
    while (bits->step()) {
        Set& cause = set[bits->integer(1)];
        (bits->text(0) == "current" ? cause.current : cause.trigger) = true;
        cause.text = bits->text(2);
    }
    // Made as an array explicitly, so that a stop without causes gives [] and not null.
    nlohmann::json causes = nlohmann::json::array();
    for (const auto& [bit, cause] : set) {
        nlohmann::json entry = {{"bit", bit}, {"current", cause.current}, {"trigger", cause.trigger}};
        if (!cause.text.empty()) entry["text"] = cause.text;
        causes.push_back(entry);
    }
    stop["causes"] = causes;

    nlohmann::json first = nlohmann::json::array();
    auto firsts = db.statement("SELECT f.bit, coalesce(c.text, '') FROM first_causes f LEFT JOIN causes c ON "
                               "c.stop_id = f.stop_id AND c.bit = f.bit WHERE f.stop_id = ? ORDER BY f.bit");
    firsts->bind(1, stopId);
    while (firsts->step()) {
        nlohmann::json entry = {{"bit", firsts->integer(0)}};
        if (!firsts->text(1).empty()) entry["text"] = firsts->text(1);
        first.push_back(entry);
    }
    stop["first"] = first;
    return stop;
}

} // namespace platform
