#include "plant/journal/JournalReader.h"

#include "plant/journal/JournalSchema.h"
#include "plant/journal/SqliteDatabase.h"

#include <algorithm>
#include <filesystem>

namespace platform {

std::vector<JournalStop> readJournal(const std::string& file, std::optional<int64_t> since,
                                     std::optional<int64_t> until) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored))
        throw JournalError("the journal " + file + " is not there (or is not a file); give the file that " +
                           "--journal wrote");
    SqliteDatabase db(file, SqliteDatabase::Mode::ReadOnly);
    db.setBusyTimeout(2000);
    if (db.integer("PRAGMA application_id") != kJournalApplicationId)
        throw JournalError("the journal " + file + ": this file is not a stop journal; give the file that " +
                           "--journal wrote");
    int64_t version = db.integer("PRAGMA user_version");
    if (version > kJournalVersion)
        throw JournalError("the journal " + file + " is of a newer version (" + std::to_string(version) +
                           "); read it with a newer program");

    std::vector<JournalStop> stops;
    auto rows =
        db.prepare("SELECT id, prefix, machine, fault, arrow_x, arrow_y, opened_ms, closed_ms, recovered "
                   "FROM stops WHERE closed_ms IS NOT NULL AND opened_ms >= ? AND opened_ms < ? ORDER BY id");
    rows->bind(1, since.value_or(INT64_MIN)).bind(2, until.value_or(INT64_MAX));
    while (rows->step()) {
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
        stops.push_back(std::move(stop));
    }
    auto triggers = db.prepare(
        "SELECT DISTINCT bit FROM bit_changes WHERE stop_id = ? AND word = 'trigger' ORDER BY bit");
    auto first = db.prepare("SELECT bit FROM first_causes WHERE stop_id = ? ORDER BY bit");
    auto texts = db.prepare("SELECT bit, text FROM causes WHERE stop_id = ?");
    for (JournalStop& stop : stops) {
        triggers->bind(1, stop.id);
        while (triggers->step())
            stop.triggers.push_back(static_cast<int>(triggers->integer(0)));
        first->bind(1, stop.id);
        while (first->step())
            stop.first.push_back(static_cast<int>(first->integer(0)));
        texts->bind(1, stop.id);
        while (texts->step())
            stop.texts[static_cast<int>(texts->integer(0))] = texts->text(1);
    }
    return stops;
}

std::vector<CauseFigures> causeFigures(const std::vector<JournalStop>& stops) {
    std::map<int, CauseFigures> figures;
    std::map<int, std::vector<int64_t>> downtimes;
    for (const JournalStop& stop : stops) {
        std::vector<int> in = stop.triggers;
        if (in.empty()) in.push_back(-1);
        for (int bit : in) {
            CauseFigures& cause = figures[bit];
            cause.bit = bit;
            auto text = stop.texts.find(bit);
            if (text != stop.texts.end() && !text->second.empty()) cause.text = text->second; // the latest
            cause.count += 1;
            cause.total += stop.downtime();
            downtimes[bit].push_back(stop.downtime());
        }
        std::vector<int> first = stop.first.empty() ? std::vector<int>{-1} : stop.first;
        for (int bit : first) {
            CauseFigures& cause = figures[bit];
            cause.bit = bit;
            cause.first += 1;
            cause.firstShare += static_cast<double>(stop.downtime()) / static_cast<double>(first.size());
        }
    }
    std::vector<CauseFigures> list;
    for (auto& [bit, cause] : figures) {
        std::vector<int64_t>& times = downtimes[bit];
        std::sort(times.begin(), times.end());
        size_t n = times.size();
        if (n > 0) cause.median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
        if (cause.text.empty()) cause.text = bit < 0 ? "(no trigger bit)" : "bit " + std::to_string(bit);
        list.push_back(cause);
    }
    std::stable_sort(list.begin(), list.end(), [](const CauseFigures& a, const CauseFigures& b) {
        if (a.firstShare != b.firstShare) return a.firstShare > b.firstShare;
        return a.total > b.total;
    });
    return list;
}

} // namespace platform
