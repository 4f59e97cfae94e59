#pragma once
// The stops of a journal file as a report reads them, and the figures per cause: how often, how
// long the machine stood, how often the cause tripped first.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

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

// Reads the closed stops opened within [since, until). JournalError when the file is not a journal.
std::vector<JournalStop> readJournal(const std::string& file, std::optional<int64_t> since,
                                     std::optional<int64_t> until);

// The figures per cause, by downtime first caused, the largest first.
std::vector<CauseFigures> causeFigures(const std::vector<JournalStop>& stops);

} // namespace platform
