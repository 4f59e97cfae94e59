#pragma once
// The stops of a journal file as a report reads them, one at a time, and the figures per cause
// added up as they come: how often, how long the machine stood, how often the cause tripped first.
// Memory stays the same however many stops the journal holds.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class SqliteDatabase;

struct JournalStop {
    int64_t id{0};
    std::string prefix;
    int64_t machine{0}, fault{0}, arrowX{0}, arrowY{0};
    int64_t opened{0}, closed{0}; // milliseconds since 1970, UTC
    bool recovered{false};
    std::vector<int> triggers; // every trigger bit that rose in the stop
    std::vector<int> first;    // the trigger bits that rose first (more than one: a tie)
    std::map<int, std::string> texts;
    int64_t downtime() const { return closed - opened; }
};

struct CauseFigures {
    int bit{-1}; // -1: stops without a trigger bit
    std::string text;
    int count{0};
    int64_t total{0}, median{0}; // downtime of the stops it was in, milliseconds
    int first{0};
    double firstShare{0}; // milliseconds of downtime it was the first cause of (a tie shares evenly)
};

// The closed stops opened within [since, until) of one journal, read-only: also by an account that
// may read the file but not write its folder.
class JournalReader {
  public:
    // JournalError when the file is not there, not a journal, or of a newer version.
    JournalReader(const std::string& file, std::optional<int64_t> since, std::optional<int64_t> until);
    ~JournalReader();

    // Each stop in id order.
    void eachStop(const std::function<void(const JournalStop&)>& visit);
    // The median downtime of the stops `bit` (-1: no trigger bit) was a trigger of.
    int64_t medianDowntime(int bit);

  private:
    std::unique_ptr<SqliteDatabase> m_db;
    int64_t m_since, m_until;
};

// The figures per cause, one stop at a time.
class CauseTally {
  public:
    void add(const JournalStop& stop);
    // By downtime first caused, the largest first; `median` gives a cause's median downtime.
    std::vector<CauseFigures> figures(const std::function<int64_t(int bit)>& median) const;
    int64_t stops() const { return m_stops; }
    int64_t downtime() const { return m_downtime; }

  private:
    std::map<int, CauseFigures> m_causes;
    int64_t m_stops{0}, m_downtime{0};
};

// All stops at once, for a small journal.
std::vector<JournalStop> readJournal(const std::string& file, std::optional<int64_t> since,
                                     std::optional<int64_t> until);
// The figures of stops in memory, medians included.
std::vector<CauseFigures> causeFigures(const std::vector<JournalStop>& stops);

} // namespace platform
