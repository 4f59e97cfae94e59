// `ostrel-check journal` as a person runs it: the figures per cause, the CSV, the chart, a time range,
// and a file that is not a journal.

#include "JournalHost.h"
#include "ostrel-check/JournalCsv.h"
#include "ostrel-check/ParetoChart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// `status` is the exit code, or -1 when the pipe could not be opened or the command did not end by
// exiting. No test here expects -1, so either fails the comparison.
struct ProgramRun {
    int status;
    std::string out, err;
};

std::string fileText(const std::string& name);

// Standard error apart: a sanitizer's summary may follow what the program wrote there.
ProgramRun ostrelCheck(const std::string& arguments) {
    // The process id in the name keeps test processes that run side by side from writing to one
    // file. Within a process the name repeats, which works because each run removes the file at
    // its end.
    std::string errors = ::testing::TempDir() + "journal-command-" + std::to_string(getpid()) + ".err";
    // popen hands this line to a shell, so `arguments` is split and unquoted there: a caller has
    // to put single quotes around paths itself.
    std::string command = std::string(OSTREL_CHECK_PROGRAM) + " journal " + arguments + " 2>'" + errors + "'";
    ProgramRun run{-1, {}, {}};
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        // The output is read to its end before pclose waits. In the other order a program with
        // more output than the pipe holds would block, and the wait with it.
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            run.out.append(buffer, n);
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.err = fileText(errors);
    std::remove(errors.c_str());
    return run;
}

std::string fileText(const std::string& name) {
    // Binary mode keeps the CSV's \r\n and the chart's bytes as they are in the file. A file that
    // cannot be opened gives an empty string, so the caller's comparison fails instead of this
    // function.
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Three stops from 2027-01-15T08:00:00Z: Schnellhalt first for 1.5 s, then a tie of Endstellung and
// Schnellhalt for 10 s, then Endstellung for 4 s.
std::string threeStops(const TestFolder& folder) {
    std::string file = (folder / "stops.journal").string();
    // The host is local, so the journal is closed by the time the path is returned and the program
    // reads a file that no panel holds.
    JournalHost host(file, 1'800'000'000'000);
    auto stop = [&](int trigger, int refreshes) {
        host.setWords(trigger, trigger);
        host.show();
        // Each tick moves the clock by 500 ms, so 3 refreshes make 1.5 s, 20 make 10 s and 8 make
        // 4 s.
        for (int i = 0; i < refreshes; ++i)
            host.tick();
        host.close();
        // The minute between stops spreads the openings to 08:00:00, 08:01:01.5 and 08:02:11.5,
        // which lets a range pick out the middle one.
        host.now += 60'000;
    };
    stop(0x08, 3);
    // 0x0A has bits 1 and 3 set in the very first read, so both causes are first and the stop is a
    // tie.
    stop(0x0A, 20);
    stop(0x02, 8);
    return file;
}

TEST(JournalCommand, PrintsThePerCauseFiguresAndWritesTheCsvAndTheChart) {
    TestFolder folder;
    std::string file = threeStops(folder);
    std::string csv = (folder / "stops.csv").string(), png = (folder / "pareto.png").string();
    ProgramRun run = ostrelCheck("'" + file + "' --csv '" + csv + "' --png '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    // A tied stop counts in full under both causes but is shared in the last column: Endstellung
    // has 10 + 4 = 14 s of downtime and 10/2 + 4 = 9 s first-caused, Schnellhalt 1.5 + 10 = 11.5 s
    // and 1.5 + 5 = 6.5 s. The last column therefore adds up to the 15.5 s in all, while the
    // downtimes do not. The median of 1.5 and 10 is 5.75, printed as 5.8.
    EXPECT_EQ(run.out, "cause        stops      downtime      median  first    first-caused\n"
                       "Endstellung      2        14.0 s       7.0 s      2           9.0 s\n"
                       "Schnellhalt      2        11.5 s       5.8 s      2           6.5 s\n"
                       "3 stops, 15.5 s downtime in all\n");
    std::string rows = fileText(csv);
    // The leading \r\n shows that a line stands before the first stop, and the trailing one that 3
    // is the row's last cell.
    EXPECT_NE(rows.find("\r\n1,2,1,7,400,300,2027-01-15T08:00:00.000Z,2027-01-15T08:00:01.500Z,1.500,0,3,"
                        "Schnellhalt,3\r\n"),
              std::string::npos)
        << rows;
    // In a tie the bits and their texts are joined by semicolons within one cell, so the number of
    // columns stays the same.
    EXPECT_NE(rows.find(",10.000,0,1;3,Endstellung;Schnellhalt,1;3\r\n"), std::string::npos) << rows;
    // A PNG file begins with these eight bytes. Only the kind of file is checked, not the picture.
    EXPECT_EQ(fileText(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

TEST(JournalCommand, TakesOnlyTheStopsOpenedInTheRange) {
    TestFolder folder;
    std::string file = threeStops(folder);
    // The first time has neither seconds nor a Z and the second has both, so the two ways of
    // writing a time are tried in one run. Just the stop opened at 08:01:01.5 lies between them.
    ProgramRun run = ostrelCheck("'" + file + "' --since 2027-01-15T08:01 --until 2027-01-15T08:02:00Z");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1 stops, 10.0 s downtime in all"), std::string::npos) << run.out;
}

// `told` is looked for within standard error, so a case needs to give only the part of the message
// that matters.
struct RefusedCase {
    const char* name;
    const char* arguments; // FILE stands for a text file that is not a journal
    int status;
    const char* told;
};

class JournalCommandRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(JournalCommandRefuses, WithAReasonAndItsExitStatus) {
    TestFolder folder;
    std::string text = (folder / "notes.txt").string();
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the program starts.
    std::ofstream(text) << "not a journal\n";
    std::string arguments = GetParam().arguments;
    size_t at = arguments.find("FILE");
    // The path goes in with the quotes the shell needs. The case with a path of its own has no
    // FILE and is passed on unchanged.
    if (at != std::string::npos) arguments.replace(at, 4, "'" + text + "'");
    ProgramRun run = ostrelCheck(arguments);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.err.find(GetParam().told), std::string::npos) << run.err;
}

// Status 1 stands for a file that cannot be used and 2 for an argument that cannot be read. The
// cases with a bad time also name a file that is no journal and still expect 2, so the complaint
// about the time has to win.
INSTANTIATE_TEST_SUITE_P(
    JournalCommand, JournalCommandRefuses,
    ::testing::Values(RefusedCase{"NotAJournal", "FILE", 1, "not a stop journal"},
                      RefusedCase{"NoFile", "/nonexistent/stops.journal", 1, "is not there"},
                      RefusedCase{"BadTime", "FILE --since yesterday", 2, "--since yesterday is not a time"},
                      RefusedCase{"ShortMonth", "FILE --since 2026-1-1", 2, "--since 2026-1-1 is not a time"},
                      RefusedCase{"NegativeHour", "FILE --until 2026-01-01T-1:30", 2, "is not a time"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(JournalCommand, CsvTextCellsASpreadsheetWouldRunAsFormulasAreWrittenAsText) {
    platform::JournalStop stop;
    stop.id = 1;
    // Bit 0 is made the first cause so that texts[0] is written to the row; the prefix is the
    // other text cell under test.
    stop.first = {0};
    // An apostrophe goes before a leading =, +, - or @. The first case also holds double quotes,
    // so its cell is quoted as a whole with the inner quotes doubled. The last one begins with a
    // letter and has to come out unchanged.
    std::vector<std::pair<std::string, std::string>> cases{
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+1", "'+1+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"Schnellhalt", "Schnellhalt"}};
    for (const auto& [text, cell] : cases) {
        stop.prefix = text;
        stop.texts[0] = text;
        std::ostringstream row;
        player::writeJournalCsvRow(row, stop);
        // The length is that of "1," before the cell, the cell itself and the comma after it,
        // hence 3 more than the cell.
        EXPECT_EQ(row.str().substr(0, 3 + cell.size()), "1," + cell + ",") << row.str();
        // The 0 before the cell is the number of the first-cause bit, which stands just ahead of
        // its text.
        EXPECT_NE(row.str().find(",0," + cell + ","), std::string::npos) << row.str();
    }
}

TEST(JournalCommand, ParetoAxisLabelsNeverRepeatFromShortStopsToHours) {
    for (double largest : {100.0, 900.0, 2'600.0, 9'000.0, 70'000.0, 150'000.0, 3'600'000.0, 40'000'000.0}) {
        std::vector<std::string> labels = player::paretoAxisLabels(largest);
        EXPECT_GE(labels.size(), 3u) << largest;
        // A set keeps one of each text, so it comes out smaller than the list as soon as two marks
        // on the axis read alike. The check for three labels before it keeps an almost empty axis
        // from passing.
        std::set<std::string> distinct(labels.begin(), labels.end());
        EXPECT_EQ(distinct.size(), labels.size()) << largest << ": " << ::testing::PrintToString(labels);
    }
}

// The SQL stands in single quotes for the shell and so may not contain any; queries write their
// strings in double quotes, which SQLite by default takes as text when no column has that name.
// Errors are dropped, so a journal that does not exist yet gives an empty string, as a failed
// query does.
std::string sqliteSays(const std::string& file, const std::string& sql) {
    std::string out;
    if (FILE* pipe = popen(
            (std::string(SQLITE3_PROGRAM) + " -readonly '" + file + "' '" + sql + "' 2>/dev/null").c_str(),
            "r")) {
        char buffer[256];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// Returns in the parent at once with the child's process id. The caller has to wait for that
// process, which also tells how the demo ended.
pid_t startDemo(const TestFolder& folder, const std::string& journal, const char* seconds,
                const std::string& log) {
    pid_t child = fork();
    if (child == 0) {
        FILE* out = std::fopen(log.c_str(), "w");
        if (out) {
            // Descriptors 1 and 2 survive the execl, so all that the demo prints on either one
            // ends up in the log.
            dup2(fileno(out), 1);
            dup2(fileno(out), 2);
        }
        std::string frames = (folder / "frames").string();
        // On success this call does not return, because the demo replaces the child. The nullptr
        // ends the argument list.
        execl(OSTREL_CHECK_PROGRAM, OSTREL_CHECK_PROGRAM, "demo", "--headless", "--seconds", seconds, "--out",
              frames.c_str(), "--journal", journal.c_str(), nullptr);
        // Reached only when the demo could not be started. _exit leaves without running the exit
        // handlers and stream flushes copied from the test process, and 127 is what a shell
        // reports for a command it cannot find.
        _exit(127);
    }
    return child;
}

TEST(JournalCommand, TheDemoKilledMidStopHasItsStopClosedAtTheNextStartWithItsLastSeenTime) {
    TestFolder folder;
    std::string journal = (folder / "demo.journal").string();
    // Longer than the test waits: it ends by the kill, never on its own.
    pid_t demo = startDemo(folder, journal, "600", (folder / "first.log").string());
    // Killed once a stop is open and its words have been read for a while. The demo is held still
    // while the journal is looked at, so that the stop seen open is the one the kill leaves open.
    const char* openAWhile =
        "SELECT count(*) FROM stops WHERE closed_ms IS NULL AND last_seen_ms > opened_ms + 1000";
    // The steady clock does not jump when the system time is set, so the limit really is 90
    // seconds.
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (;;) {
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << fileText((folder / "first.log").string());
        kill(demo, SIGSTOP);
        // The loop is left with the demo still halted, so nothing can change the journal between
        // this look and the kill. An empty answer, as from a file not yet made, counts as not
        // ready.
        if (sqliteSays(journal, openAWhile) == "1\n") break;
        kill(demo, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::string lastSeen = sqliteSays(journal, "SELECT last_seen_ms FROM stops WHERE closed_ms IS NULL");
    // SIGKILL also ends a halted process and cannot be caught, so the demo gets no chance to close
    // its stop.
    kill(demo, SIGKILL);
    int status = 0;
    // The second run must not start before the first is gone, since a journal kept by a running
    // panel is refused to another.
    waitpid(demo, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // Opening a log empties it, so the second run gets its own and the first run's words stay
    // available for the failure message.
    std::string log = (folder / "second.log").string();
    pid_t again = startDemo(folder, journal, "1", log);
    ASSERT_EQ(waitpid(again, &status, 0), again);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << ", said: " << fileText(log)
        << "\nthe killed run said: " << fileText((folder / "first.log").string());
    EXPECT_NE(fileText(log).find("1 stop left open by an earlier run closed at the time last seen"),
              std::string::npos)
        << fileText(log);
    // Both answers end in a newline, so they can be compared as they are. The filter on
    // `recovered` keeps out a stop that the second run may have opened itself.
    EXPECT_EQ(sqliteSays(journal, "SELECT closed_ms FROM stops WHERE recovered = 1"), lastSeen);
    // Exactly one such event is expected, so a recovery written twice would fail here too.
    EXPECT_EQ(
        sqliteSays(journal,
                   "SELECT count(*) FROM events WHERE kind = \"close\" AND payload LIKE \"%recovered%\""),
        "1\n");
}

TEST(JournalCommand, TheDemoEndingMidStopClosesItsStopItself) {
    TestFolder folder;
    std::string journal = (folder / "demo.journal").string();
    std::string log = (folder / "demo.log").string();
    // The first stop opens within the first seconds and lasts longer than the run.
    pid_t demo = startDemo(folder, journal, "4", log);
    int status = 0;
    waitpid(demo, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0) << fileText(log);
    // Without a stop in the journal the test would say nothing about closing, and with more than
    // one the run did not go as planned.
    ASSERT_EQ(sqliteSays(journal, "SELECT count(*) FROM stops"), "1\n") << fileText(log);
    // `recovered = 0` tells a stop closed by the ending demo from one closed later by the next
    // start.
    EXPECT_EQ(sqliteSays(journal, "SELECT count(*) FROM stops WHERE closed_ms IS NOT NULL AND recovered = 0"),
              "1\n");
}

} // namespace
