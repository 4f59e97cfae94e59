// What goes wrong with a journal file: not a journal, locked by another program, a full disk. The
// panel goes on each time, the problem is told, and no committed stop is lost.

#include "JournalHost.h"
#include "SqliteProgram.h"
#include "plant/journal/JournalReader.h"
#include "plant/journal/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Plays one whole stop of 500 ms, with the same bits in the current and the trigger word, and
// leaves the host ready for the next.
void playStop(JournalHost& host, int trigger) {
    host.setWords(trigger, trigger);
    host.show();
    host.tick();
    host.close();
}

// `told` is a part of the expected message; the test also wants the file's path in it.
struct BadFileCase {
    const char* name;
    const char* make; // a shell-free way to make the file: text, or SQL for the sqlite3 program
    bool sql;
    const char* told;
};

class BadJournalFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadJournalFile, IsRefusedWithAReasonAndLeftAlone) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    const BadFileCase& c = GetParam();
    if (c.sql) {
        // The temporary journal is closed again at once, leaving a genuine file. The SQL then
        // raises only its version, so the refusal has to come from the version and not from
        // missing tables.
        if (std::string(c.name) == "NewerJournal") platform::StopJournal create(file);
        sqliteProgram(file, c.make, false).size();
    } else {
        std::ofstream(file) << c.make;
    }
    // A refused opening must not leave tables or indexes of its own behind. The count of schema
    // entries, 1 for the database with the orders table, is compared before and after to show
    // that.
    std::string before = sqliteProgram(file, "SELECT count(*) FROM sqlite_schema");
    // The writer and the reader open the file by different code, so both have to refuse it with
    // the same reason.
    for (bool writing : {true, false}) {
        try {
            if (writing)
                platform::StopJournal journal(file);
            else
                platform::readJournal(file, std::nullopt, std::nullopt);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << "opened " << c.name;
        } catch (const platform::JournalError& error) {
            EXPECT_NE(std::string(error.what()).find(c.told), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(sqliteProgram(file, "SELECT count(*) FROM sqlite_schema"), before);
}

// The version 9 is above the 1 that a journal written here carries, which is what makes that file
// "newer".
INSTANTIATE_TEST_SUITE_P(
    Journal, BadJournalFile,
    ::testing::Values(BadFileCase{"TextFile", "prefix;fault\n2;7\n", false, "not a stop journal"},
                      BadFileCase{"OtherDatabase", "CREATE TABLE orders (id INTEGER)", true,
                                  "not a stop journal"},
                      BadFileCase{"NewerJournal", "PRAGMA user_version = 9", true, "newer"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(Journal, LockedByAnotherProgramIsToldOnceThePanelGoesOnAndTheNextStopIsKept) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    JournalHost host(file);
    playStop(host, 0x01);
    {
        platform::SqliteDatabase other(file, platform::SqliteDatabase::Mode::ReadWrite);
        // In WAL mode this keeps other connections from writing but not from reading. The panel's
        // writes meet the lock until the ROLLBACK.
        other.exec("BEGIN EXCLUSIVE");
        host.setWords(0x02, 0x02);
        host.show();
        host.tick();
        host.tick();
        // The lamps are read with bit 0 on the left, so 0x02 lights the second one: the window
        // still shows the words although the journal cannot be written.
        EXPECT_EQ(host.lamps("Ausloeser"), "01000000");
        host.close();
        // The stop was opened, refreshed twice and closed under the lock, yet the problem may be
        // told only once.
        ASSERT_EQ(host.problems.size(), 1u);
        EXPECT_NE(host.problems[0].find("locked"), std::string::npos) << host.problems[0];
        other.exec("ROLLBACK");
    }
    playStop(host, 0x04);
    std::vector<platform::JournalStop> stops = platform::readJournal(file, std::nullopt, std::nullopt);
    // The stop played under the lock, with bit 1, is missing as a whole. Those before and after
    // it, with bits 0 and 2, are there.
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].first, std::vector<int>{0});
    EXPECT_EQ(stops[1].first, std::vector<int>{2});
}

TEST(Journal, AFullDiskIsToldAndEveryStopCommittedBeforeItIsKept) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    int result[2];
    // The pipe is made before the fork so that both processes have it. The child's variables are
    // its own copy, so its count can reach the parent only this way.
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit stands for the full disk. The journal itself keeps SIGXFSZ from ending
        // the panel: a write past the limit fails with EFBIG instead.
        rlimit limit{256 * 1024, 256 * 1024};
        // The limit holds for the whole process and for each file it writes, which is why the
        // panel runs in a child here.
        setrlimit(RLIMIT_FSIZE, &limit);
        JournalHost host(file);
        int committed = 0;
        // The loop ends at the first problem told, and 5000 bounds it should none come. The bit
        // follows from the number of the stop, 0 to 7 and round again, so the parent can check the
        // order as well.
        for (int i = 0; i < 5000 && host.problems.empty(); ++i) {
            playStop(host, 1 << (i % 8));
            // A stop counts only if it went through its closing without a problem, so the one that
            // met the limit is left out.
            if (host.problems.empty()) ++committed;
        }
        // The count goes first on a line of its own. stoi stops at the newline, and the rest is
        // searched for the message.
        std::string told = std::to_string(committed) + "\n" + (host.problems.empty() ? "" : host.problems[0]);
        if (write(result[1], told.data(), told.size()) < 0) _exit(1);
        // _exit runs no destructors, so the journal stays as a sudden end leaves it, and the child
        // does not tidy up the folder that the parent still reads.
        _exit(0);
    }
    // As long as the parent held a writing end too, read would never report the end and the loop
    // below would hang.
    close(result[1]);
    std::string told;
    char buffer[512];
    while (ssize_t n = read(result[0], buffer, sizeof buffer)) {
        if (n < 0) break;
        told.append(buffer, static_cast<size_t>(n));
    }
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? strsignal(WTERMSIG(status)) : "");
    int committed = std::stoi(told);
    // With no stop committed, the comparisons below would hold for an empty journal and show
    // nothing.
    EXPECT_GT(committed, 0);
    EXPECT_NE(told.find("disk"), std::string::npos) << told;
    std::vector<platform::JournalStop> stops = platform::readJournal(file, std::nullopt, std::nullopt);
    // Neither fewer nor more: a part of the stop that failed must not show up as a stop.
    ASSERT_EQ(static_cast<int>(stops.size()), committed);
    for (int i = 0; i < committed; ++i)
        EXPECT_EQ(stops[static_cast<size_t>(i)].first, std::vector<int>{i % 8});
}

TEST(Journal, ASecondPanelOnTheSameFileIsRefusedAndTheFirstGoesOnUntouched) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    JournalHost first(file);
    playStop(first, 0x01);
    first.setWords(0x02, 0x02);
    first.show(); // left open while the second panel starts
    try {
        // The open stop looks just like one left by a killed program. The second panel has to be
        // refused before it closes that stop as recovered.
        platform::StopJournal second(file);
        ADD_FAILURE() << "a second writer opened the journal";
    } catch (const platform::JournalError& error) {
        EXPECT_NE(std::string(error.what()).find("is kept by another running panel"), std::string::npos)
            << error.what();
    }
    first.tick();
    first.close();
    playStop(first, 0x04);
    EXPECT_EQ(first.problems, std::vector<std::string>{});
    // Stop 2 was open during the attempt. Its `recovered` of 0 shows that the first panel closed
    // it, not the second.
    EXPECT_EQ(sqliteProgram(file, "SELECT id, recovered, closed_ms IS NOT NULL FROM stops"),
              "1|0|1\n2|0|1\n3|0|1\n");
}

// Runs `reader` as an account that may read the journal but not write its folder; what it said.
template <class Reader> std::string asAnotherAccount(const TestFolder& folder, Reader reader) {
    // The reader runs in a child because giving up rights cannot be undone in the test process.
    // Its answer comes back through this pipe.
    int out[2];
    if (pipe(out) != 0) return "no pipe";
    pid_t child = fork();
    // For root the group is changed before the user, since after setuid the process may no longer
    // change its group. Exit status 2 means that the rights could not be given up; the parent then
    // gets an empty text, which matches no expected answer.
    if (child == 0) {
        close(out[0]);
        // As root: the account nobody; else the folder loses its write permission for this test.
        if (geteuid() == 0 ? setgid(65534) != 0 || setuid(65534) != 0
                           : chmod(folder.path().c_str(), 0555) != 0)
            _exit(2);
        std::string said;
        try {
            // An exception becomes text, so that the reason appears in the parent's failed
            // comparison instead of being lost with the child.
            said = reader();
        } catch (const std::exception& error) {
            said = std::string("failed: ") + error.what();
        }
        if (write(out[1], said.data(), said.size()) < 0) _exit(1);
        _exit(0);
    }
    close(out[1]);
    std::string said;
    char buffer[512];
    while (ssize_t n = read(out[0], buffer, sizeof buffer)) {
        if (n < 0) break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    waitpid(child, nullptr, 0);
    // The permission belongs to the folder, not to the child, and outlasts it. Without this the
    // later steps could not create anything in the folder.
    chmod(folder.path().c_str(), 0755);
    return said;
}

TEST(Journal, AReaderWithoutWriteAccessToTheFolderReadsItWhileThePanelRunsAndAfter) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    auto stops = [&file] {
        return std::to_string(platform::readJournal(file, std::nullopt, std::nullopt).size()) + " stops";
    };
    // The same file is read by the sqlite3 program too, so that the journal is open to ordinary
    // tools and not just to readJournal.
    auto sqlite3 = [&file] { return sqliteProgram(file, "SELECT count(*) FROM stops"); };
    {
        JournalHost host(file);
        playStop(host, 0x01);
        playStop(host, 0x02);
        EXPECT_EQ(asAnotherAccount(folder, stops), "2 stops");
        EXPECT_EQ(asAnotherAccount(folder, sqlite3), "2\n");
    }
    // When the last connection closes, SQLite normally deletes the files beside a WAL database,
    // and a reader who may not write the folder cannot create them again. That makes reading after
    // the panel has ended a case of its own.
    EXPECT_EQ(asAnotherAccount(folder, stops), "2 stops");
    EXPECT_EQ(asAnotherAccount(folder, sqlite3), "2\n");
    // A copy without the files SQLite keeps beside it, as a journal mailed to an engineer is.
    std::filesystem::create_directories(folder / "copy");
    // The copy is made after the host is gone. While a panel runs, its latest stops may still be
    // in the WAL file and would be missing from a copy of the main file.
    std::filesystem::copy_file(file, folder / "copy" / "stops.journal");
    std::string copy = (folder / "copy" / "stops.journal").string();
    EXPECT_EQ(asAnotherAccount(
                  folder,
                  [&copy] {
                      return std::to_string(platform::readJournal(copy, std::nullopt, std::nullopt).size()) +
                             " stops";
                  }),
              "2 stops");
}

} // namespace
