/*
 * Reads a stop journal and reports downtime by cause as a text table, with an optional CSV of
 * single stops and an optional Pareto chart. Registration binds the command line to a shared
 * argument struct; running it checks the times, streams each stop through the tally and the CSV,
 * then prints and charts the finished figures. Journal errors end the run, while a failed CSV or
 * chart only changes the exit status.
 */
#include "ostrel-check/JournalCommand.h"

#include "ostrel-check/JournalCsv.h"
#include "ostrel-check/ParetoChart.h"
#include "plant/journal/JournalReader.h"
#include "plant/journal/SqliteDatabase.h"
#include "plant/journal/UtcTime.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <ostream>

namespace player {

namespace {

// kUsage is for times that cannot be parsed, kFailed for a journal that cannot be read or an
// output that cannot be written.
constexpr int kFailed = 1, kUsage = 2;

// An empty string means the option was not given.
struct JournalArguments {
    std::string file, since, until, png, csv;
};

// Characters, not bytes: the causes' texts are UTF-8.
size_t shownWidth(const std::string& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "Tür" is 4 bytes but counts
    // as 3.
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Text already wide enough is returned whole, never cut.
std::string padded(const std::string& text, size_t width) {
    size_t shown = shownWidth(text);
    return shown >= width ? text : text + std::string(width - shown, ' ');
}

std::string seconds(double milliseconds) {
    char out[32];
    std::snprintf(out, sizeof out, "%.1f s", milliseconds / 1000.0);
    return out;
}

void printFigures(std::ostream& out, const std::vector<platform::CauseFigures>& causes, size_t stops,
                  int64_t downtime) {
    // Starts at the length of the heading "cause", so the column fits even without rows.
    size_t width = 5;
    for (const auto& cause : causes)
        width = std::max(width, shownWidth(cause.text));
    char line[160];
    out << padded("cause", width);
    std::snprintf(line, sizeof line, "  %5s  %12s  %10s  %5s  %14s\n", "stops", "downtime", "median", "first",
                  "first-caused");
    out << line;
    for (const auto& cause : causes) {
        // The text is padded separately because a printf field width counts bytes and would
        // misalign umlauts.
        out << padded(cause.text, width);
        std::snprintf(line, sizeof line, "  %5d  %12s  %10s  %5d  %14s\n", cause.count,
                      seconds(static_cast<double>(cause.total)).c_str(),
                      seconds(static_cast<double>(cause.median)).c_str(), cause.first,
                      seconds(cause.firstShare).c_str());
        out << line;
    }
    // The total is passed in rather than summed from the rows, since a stop with several causes
    // appears in several of them.
    out << stops << " stops, " << seconds(static_cast<double>(downtime)) << " downtime in all\n";
}

int runJournal(const JournalArguments& arguments, std::ostream& out, std::ostream& err) {
    std::optional<int64_t> since, until;
    for (auto [text, into, name] :
         {std::tuple{&arguments.since, &since, "--since"}, std::tuple{&arguments.until, &until, "--until"}}) {
        // A bound not given stays unset, which leaves that side of the range open.
        if (text->empty()) continue;
        *into = platform::parseUtc(*text);
        if (!*into) {
            err << "ostrel-check journal: " << name << " " << *text
                << " is not a time; write it in UTC as 2026-12-25, 2026-12-25T17:30 or "
                   "2026-12-25T17:30:00Z.\n";
            return kUsage;
        }
    }
    std::vector<platform::CauseFigures> causes;
    platform::CauseTally tally;
    int status = 0;
    try {
        platform::JournalReader reader(arguments.file, since, until);
        // One stop at a time into the figures and the CSV: a year of stops takes no more memory.
        std::ofstream csv;
        // Opened only after the reader, so a journal that fails to open does not truncate an
        // existing CSV. Binary mode keeps line endings the same on each platform.
        if (!arguments.csv.empty()) {
            csv.open(arguments.csv, std::ios::binary);
            writeJournalCsvHeader(csv);
        }
        reader.eachStop([&](const platform::JournalStop& stop) {
            tally.add(stop);
            if (csv.is_open()) writeJournalCsvRow(csv, stop);
        });
        // The medians come from the reader, not the tally, so this has to run while the reader is
        // still in scope.
        causes = tally.figures([&reader](int bit) { return reader.medianDowntime(bit); });
        if (!arguments.csv.empty()) {
            // Closing flushes, so the test after it also catches late write errors such as a full
            // disk, as well as a failed open. The table is still printed then.
            csv.close();
            if (!csv) {
                err << "ostrel-check journal: cannot write " << arguments.csv
                    << "; check that the folder exists and may be written.\n";
                status = kFailed;
            }
        }
    } catch (const platform::JournalError& error) {
        err << "ostrel-check journal: " << error.what() << "\n";
        // Leaves before any table or chart; CSV rows written up to the error stay in the file.
        return kFailed;
    }
    int64_t downtime = tally.downtime();
    printFigures(out, causes, static_cast<size_t>(tally.stops()), downtime);

    if (!arguments.png.empty()) {
        ParetoTitle title;
        // With only --since the range ends in "now"; with only --until it begins with "start".
        title.range = since || until ? (since ? platform::utcText(*since) : std::string("start")) + " to " +
                                           (until ? platform::utcText(*until) : std::string("now"))
                                     : std::string("All stops");
        title.stops = static_cast<int>(tally.stops());
        title.downtime = downtime;
        // A returned text is the problem; an empty one means the chart was written.
        std::string problem = writeParetoChart(arguments.png, causes, title);
        if (!problem.empty()) {
            err << "ostrel-check journal: " << problem << ".\n";
            status = kFailed;
        }
    }
    return status;
}

} // namespace

Subcommand addJournalCommand(CLI::App& app, const CommonOptions&) {
    // The options write into this struct during parsing, after this function has returned; the
    // copy in the returned callback keeps it alive until then and through the run.
    auto arguments = std::make_shared<JournalArguments>();
    CLI::App* command = app.add_subcommand(
        "journal",
        "Downtime by cause from a stop journal: per cause the stops, total and median downtime and\n"
        "how often it tripped first");
    command->add_option("FILE", arguments->file, "the journal a host wrote with --journal")->required();
    command->add_option("--since", arguments->since, "only stops opened at or after this UTC time")
        ->type_name("TIME");
    command->add_option("--until", arguments->until, "only stops opened before this UTC time")
        ->type_name("TIME");
    command->add_option("--png", arguments->png, "write a Pareto chart of downtime by first cause")
        ->type_name("FILE");
    command->add_option("--csv", arguments->csv, "write one CSV row per stop")->type_name("FILE");
    command->footer("Times are UTC: 2026-12-25, 2026-12-25T17:30 or 2026-12-25T17:30:00.000Z. A stop's\n"
                    "downtime goes to its first cause (a tie shares it evenly) in the chart and the\n"
                    "first-caused column; the downtime column counts every stop a cause was in.\n"
                    "The journal's tables are described in\n"
                    "/usr/share/doc/ostrel-header-check-doc/journal.md (package ostrel-header-check-doc).");
    return {command,
            [arguments](std::ostream& out, std::ostream& err) { return runJournal(*arguments, out, err); }};
}

} // namespace player
