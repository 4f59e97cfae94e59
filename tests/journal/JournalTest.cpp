// The stop journal as a host keeps it: what the component was told and read, the first cause, and a
// stop left open by a killed program.

#include "JournalHost.h"
#include "SqliteProgram.h"
#include "plant/journal/JournalReader.h"
#include "plant/journal/UtcTime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// `first` lists the bits in rising order with commas between them and is empty when no trigger bit
// rose.
struct FirstCauseCase {
    const char* name;
    std::vector<int> triggerWords; // at ShowMe, then one per refresh
    std::string first;             // what sqlite3 prints for the stop's first causes
};

class FirstCause : public ::testing::TestWithParam<FirstCauseCase> {};

TEST_P(FirstCause, IsTheTriggerBitThatRoseFirstAndTiesInOneReadStayTies) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    {
        JournalHost host(file);
        const FirstCauseCase& c = GetParam();
        // The current word stays 0 throughout, so whatever is found as first cause comes from the
        // trigger word.
        host.setWords(0, c.triggerWords.front());
        host.show();
        // Starts at 1 because the first word was already read at ShowMe. Each further word is set
        // before the tick that reads it.
        for (size_t i = 1; i < c.triggerWords.size(); ++i) {
            host.setWords(0, c.triggerWords[i]);
            host.tick();
        }
        host.close();
        EXPECT_TRUE(host.problems.empty());
    }
    // The inner query fixes the order in which group_concat joins the bits. Without any row it
    // gives NULL, which sqlite3 prints as an empty line, as the case without a trigger bit
    // expects.
    EXPECT_EQ(sqliteProgram(
                  file, "SELECT group_concat(bit, \",\") FROM (SELECT bit FROM first_causes ORDER BY bit)"),
              GetParam().first + "\n");
}

// In the first case 0x04 is bit 2, there at ShowMe, and bits 0 and 1 come too late. 0x0A brings
// bits 1 and 3 in one read, so neither is preferred. Bit 7 stays first although it falls again
// before bit 0 rises. 0x0100 is bit 8, beyond the window's eight lamps, and counts all the same.
INSTANTIATE_TEST_SUITE_P(Journal, FirstCause,
                         ::testing::Values(FirstCauseCase{"AtShowMe", {0x04, 0x05, 0x07}, "2"},
                                           FirstCauseCase{"TwoInOneRead", {0x00, 0x0A, 0x0B}, "1,3"},
                                           FirstCauseCase{
                                               "RoseFellAndAnotherRose", {0x00, 0x80, 0x00, 0x01}, "7"},
                                           FirstCauseCase{"AllAtOnceAtShowMe", {0x13}, "0,1,4"},
                                           FirstCauseCase{"HighBitWithoutLamp", {0x00, 0x0100, 0x0101}, "8"},
                                           FirstCauseCase{"NoTriggerBit", {0x00, 0x00}, ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Journal, KeepsEachBitsRiseAndFallAsTheReadsSawThemWithTheStopsPlaceAndTexts) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    int64_t start = 0;
    {
        JournalHost host(file);
        start = host.now;
        host.setWords(0x01, 0x01);
        host.show(12);
        host.setWords(0x03, 0x01);
        host.tick();
        host.setWords(0x02, 0x01);
        host.tick();
        // Nothing changes in this read. It must add no row and only moves the closing to start +
        // 1500.
        host.tick();
        // The window saw the same words the journal did.
        EXPECT_EQ(host.lamps("Aktuell"), "01000000");
        EXPECT_EQ(host.lamps("Ausloeser"), "10000000");
        host.close();
    }
    std::string t0 = std::to_string(start), t1 = std::to_string(start + 500),
                t2 = std::to_string(start + 1000);
    std::string t3 = std::to_string(start + 1500);
    // Reads are counted from 1, the one at ShowMe. Current bit 0 rises in read 1 and is gone in
    // the read at start + 1000; current bit 1 rises in read 2 at start + 500. A bit still set when
    // the stop closes has an empty fell_ms.
    EXPECT_EQ(
        sqliteProgram(file, "SELECT word, bit, rose_ms, rose_read, fell_ms FROM bit_changes ORDER BY id"),
        "current|0|" + t0 + "|1|" + t2 + "\ntrigger|0|" + t0 + "|1|\ncurrent|1|" + t1 + "|2|\n");
    EXPECT_EQ(sqliteProgram(
                  file, "SELECT prefix, machine, arrow_x, arrow_y, fault, opened_ms, closed_ms, recovered "
                        "FROM stops"),
              "2|1|400|300|12|" + t0 + "|" + t3 + "|0\n");
    // Bit 5 was never set in this stop, so texts are stored for more than the bits that rose.
    EXPECT_EQ(sqliteProgram(file, "SELECT text FROM causes WHERE bit = 5"), "Not-Aus-Kreis\n");
    // Both settings are kept in the file itself, so another program's connection sees them.
    EXPECT_EQ(sqliteProgram(file, "PRAGMA journal_mode"), "wal\n");
    EXPECT_EQ(sqliteProgram(file, "PRAGMA user_version"), "1\n");
}

TEST(Journal, WritesOneEventPerOpeningChangeAndClosingInOrder) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    {
        JournalHost host(file);
        host.setWords(0, 0x04);
        host.show();
        host.setWords(0x08, 0x04);
        host.tick();
        // Together with the 500 ms of the tick this makes the 2.5 s of downtime expected below.
        host.now += 2000;
        host.close();
    }
    std::string kinds =
        sqliteProgram(file, "SELECT group_concat(kind, \" \") FROM (SELECT kind FROM events ORDER BY id)");
    // Trigger bit 2 gives the first rise, right after the opening, and current bit 3 the second
    // one at the tick. The closing is therefore event 4.
    EXPECT_EQ(kinds, "open rise rise close\n");
    nlohmann::json close =
        nlohmann::json::parse(sqliteProgram(file, "SELECT payload FROM events WHERE id = 4"));
    EXPECT_EQ(close["event"], 4);
    EXPECT_EQ(close["kind"], "close");
    EXPECT_DOUBLE_EQ(close["downtime_s"].get<double>(), 2.5);
    // Bit 3 rose later, and only in the current word, so it is among the causes but not first.
    EXPECT_EQ(close["stop"]["first"],
              nlohmann::json::parse(R"([{"bit":2,"text":"Positionierter Schnellhalt"}])"));
    EXPECT_EQ(close["stop"]["causes"].size(), 2u);
    EXPECT_EQ(std::string(close["time"]).back(), 'Z');
}

TEST(Journal, AStopLeftOpenByAKilledProgramIsClosedAtTheNextStartWithItsLastSeenTime) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The panel: a stop open, two refreshes read, then it waits to be killed.
        JournalHost host(file, 1000);
        host.setWords(0, 0x02);
        host.show();
        host.setWords(0x01, 0x02);
        host.tick();
        // The byte is sent after the tick has returned, so the parent cannot kill the child before
        // the read at 1500 is done.
        char done = 1;
        if (write(ready[1], &done, 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    // With the parent's writing end closed, a child that dies early makes the read below return 0
    // instead of waiting for ever.
    close(ready[1]);
    char done = 0;
    ASSERT_EQ(read(ready[0], &done, 1), 1);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    close(ready[0]);

    // The clock of this start is far off on purpose: closing at 99'000 would give 98 s of
    // downtime, while the last read at 1500 gives the 0.5 s expected.
    platform::StopJournal again(file, [] { return int64_t{99'000}; });
    EXPECT_EQ(again.recoveredAtStart(), 1);
    EXPECT_EQ(sqliteProgram(file, "SELECT opened_ms, closed_ms, recovered FROM stops"), "1000|1500|1\n");
    nlohmann::json close =
        nlohmann::json::parse(sqliteProgram(file, "SELECT payload FROM events WHERE kind = \"close\""));
    EXPECT_EQ(close["recovered"], true);
    EXPECT_DOUBLE_EQ(close["downtime_s"].get<double>(), 0.5);
    std::vector<platform::JournalStop> stops = platform::readJournal(file, std::nullopt, std::nullopt);
    ASSERT_EQ(stops.size(), 1u);
    // The first cause was stored before the kill: trigger bit 1 from 0x02, not the current bit 0
    // that followed.
    EXPECT_EQ(stops[0].first, std::vector<int>{1});
}

TEST(Journal, UtcTimesAreReadWithAllTheirDigitsAndAFractionAsAFraction) {
    const int64_t day = 1'798'761'600'000; // 2027-01-01T00:00:00Z
    // 10:30 is 37'800 s after midnight. A fraction counts by its place, so .5 is 500 ms and not 5,
    // and more than three digits are refused. So are fields with a digit missing, a sign in the
    // hour, a day the month does not have, hour 24 and a space in place of the T.
    std::vector<std::pair<const char*, std::optional<int64_t>>> cases{
        {"2027-01-01", day},
        {"2027-01-01T10:30", day + 37'800'000},
        {"2027-01-01T10:30:05Z", day + 37'805'000},
        {"2027-01-01T10:30:05.5", day + 37'805'500},
        {"2027-01-01T10:30:05.123Z", day + 37'805'123},
        {"2027-1-1", std::nullopt},
        {"2027-01-01T-1:30", std::nullopt},
        {"2027-01-01T10:3", std::nullopt},
        {"2027-01-01T10:30:05.1234", std::nullopt},
        {"2027-01-01T10:30:05.", std::nullopt},
        {"2027-02-30", std::nullopt},
        {"2027-01-01T24:00", std::nullopt},
        {"2027-01-01 10:30", std::nullopt},
        {"", std::nullopt}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(platform::parseUtc(text), expected) << text;
}

TEST(Journal, FiguresPerCauseCountTotalMedianAndFirst) {
    // `opened` is not set, and the expected figures count it as 0, so `closed` alone gives the
    // length of the stop.
    auto stop = [](int64_t seconds, std::vector<int> triggers, std::vector<int> first) {
        platform::JournalStop s;
        s.closed = seconds * 1000;
        s.triggers = std::move(triggers);
        s.first = std::move(first);
        return s;
    };
    // A stop counts in full for each of its trigger bits: bit 1 has 10 + 30 + 20 = 60 s and bit 0
    // has 10 + 20 = 30 s. The larger downtime comes first.
    std::vector<platform::CauseFigures> figures = platform::causeFigures(
        {stop(10, {0, 1}, {0}), stop(30, {1}, {1}), stop(20, {0, 1}, {0, 1}), stop(4, {}, {})});
    ASSERT_EQ(figures.size(), 3u);
    // Bit 0: first in 10 s and half of 20 s; bit 1: first in 30 s and half of 20 s.
    EXPECT_EQ(figures[0].bit, 1);
    EXPECT_EQ(figures[0].count, 3);
    EXPECT_EQ(figures[0].total, 60'000);
    EXPECT_EQ(figures[0].median, 20'000);
    EXPECT_EQ(figures[0].first, 2);
    EXPECT_DOUBLE_EQ(figures[0].firstShare, 40'000);
    EXPECT_EQ(figures[1].bit, 0);
    // With two stops, of 10 s and 20 s, the median is the mean of both.
    EXPECT_EQ(figures[1].median, 15'000);
    EXPECT_EQ(figures[1].first, 2);
    // The stop without any trigger bit is not dropped but stands under the bit number -1.
    EXPECT_EQ(figures[2].bit, -1);
    EXPECT_EQ(figures[2].count, 1);
}

} // namespace

namespace {

std::string docsText() {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/docs/journal.md");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The documentation's tables, as "table.column" for each row "| `column` | ..." under "### `table`".
std::set<std::string> documentedColumns(const std::string& docs) {
    std::set<std::string> columns;
    std::stringstream lines(docs);
    std::string table;
    for (std::string line; std::getline(lines, line);) {
        // A heading one level up ends the table, so rows in later sections are not taken for its
        // columns. A "###" line does not match, as its third character is no space.
        if (line.rfind("## ", 0) == 0) table.clear();
        if (line.rfind("### `", 0) == 0) table = line.substr(5, line.find('`', 5) - 5);
        if (table.empty() || line.rfind("| `", 0) != 0) continue;
        // Only the first cell is searched, so names in back quotes within a description are not
        // taken for columns.
        std::string cells = line.substr(0, line.find(" | ", 2));
        // One cell may name several columns. In "| `a`, `b`" the first name lies between positions
        // 2 and 4, and the search for the next goes on at 5 and finds the quote at 7. The back
        // quotes in a cell must come in pairs.
        for (size_t at = cells.find('`'); at != std::string::npos;
             at = cells.find('`', cells.find('`', at + 1) + 1))
            columns.insert(table + "." + cells.substr(at + 1, cells.find('`', at + 1) - at - 1));
    }
    return columns;
}

TEST(JournalDocs, NameEveryTableAndColumnOfTheFileAndTheirQueryRunsOnIt) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    {
        JournalHost host(file);
        host.setWords(0x08, 0x08);
        host.show();
        host.tick();
        host.close();
    }
    std::set<std::string> inFile;
    // A table newly added to the file and the documentation has to be listed here too, or its
    // documented columns have no counterpart.
    for (const char* table : {"stops", "causes", "bit_changes", "events"}) {
        std::stringstream names(
            sqliteProgram(file, std::string("SELECT name FROM pragma_table_info(\"") + table + "\")"));
        for (std::string name; std::getline(names, name);)
            inFile.insert(std::string(table) + "." + name);
    }
    std::string docs = docsText();
    // Equal sets catch both a column the documentation leaves out and one it names that the file
    // does not have.
    EXPECT_EQ(documentedColumns(docs), inFile);
    // 7 is the length of the opening fence with its newline, so the query starts right after it
    // and runs up to the next fence.
    size_t from = docs.find("```sql\n"), to = docs.find("```", from + 7);
    ASSERT_NE(from, std::string::npos);
    std::string query = docs.substr(from + 7, to - from - 7);
    // The query goes to sqliteProgram without single quotes, like the others in these tests. By
    // default SQLite reads a double-quoted word that names no column as text, so the meaning stays
    // the same.
    for (char& c : query)
        if (c == '\'') c = '"';
    // 0x08 is bit 3, Schnellhalt, and one tick makes the stop 0.5 s long.
    EXPECT_EQ(sqliteProgram(file, query), "1|Schnellhalt|0.5\n");
}

} // namespace
