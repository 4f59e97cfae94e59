// What goes wrong with a journal file: not a journal, locked by another program, a full disk. The
// panel goes on each time, the problem is told, and no committed stop is lost.

#include "JournalHost.h"
#include "SqliteProgram.h"
#include "plant/journal/JournalReader.h"
#include "plant/journal/SqliteDatabase.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void playStop(JournalHost& host, int trigger) {
    host.setWords(trigger, trigger);
    host.show();
    host.tick();
    host.close();
}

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
        if (std::string(c.name) == "NewerJournal") platform::StopJournal create(file);
        sqliteProgram(file, c.make, false).size();
    } else {
        std::ofstream(file) << c.make;
    }
    std::string before = sqliteProgram(file, "SELECT count(*) FROM sqlite_schema");
    for (bool writing : {true, false}) {
        try {
            if (writing)
                platform::StopJournal journal(file);
            else
                platform::readJournal(file, std::nullopt, std::nullopt);
            ADD_FAILURE() << "opened " << c.name;
        } catch (const platform::JournalError& error) {
            EXPECT_NE(std::string(error.what()).find(c.told), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(file), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(sqliteProgram(file, "SELECT count(*) FROM sqlite_schema"), before);
}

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
        other.exec("BEGIN EXCLUSIVE");
        host.setWords(0x02, 0x02);
        host.show();
        host.tick();
        host.tick();
        EXPECT_EQ(host.lamps("Ausloeser"), "01000000");
        host.close();
        ASSERT_EQ(host.problems.size(), 1u);
        EXPECT_NE(host.problems[0].find("locked"), std::string::npos) << host.problems[0];
        other.exec("ROLLBACK");
    }
    playStop(host, 0x04);
    std::vector<platform::JournalStop> stops = platform::readJournal(file, std::nullopt, std::nullopt);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(stops[0].first, std::vector<int>{0});
    EXPECT_EQ(stops[1].first, std::vector<int>{2});
}

TEST(Journal, AFullDiskIsToldAndEveryStopCommittedBeforeItIsKept) {
    TestFolder folder;
    std::string file = (folder / "stops.journal").string();
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file size limit stands for the full disk: a write past it fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        JournalHost host(file);
        int committed = 0;
        for (int i = 0; i < 5000 && host.problems.empty(); ++i) {
            playStop(host, 1 << (i % 8));
            if (host.problems.empty()) ++committed;
        }
        std::string told = std::to_string(committed) + "\n" + (host.problems.empty() ? "" : host.problems[0]);
        if (write(result[1], told.data(), told.size()) < 0) _exit(1);
        _exit(0);
    }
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
    ASSERT_TRUE(WIFEXITED(status));
    int committed = std::stoi(told);
    EXPECT_GT(committed, 0);
    EXPECT_NE(told.find("disk"), std::string::npos) << told;
    std::vector<platform::JournalStop> stops = platform::readJournal(file, std::nullopt, std::nullopt);
    ASSERT_EQ(static_cast<int>(stops.size()), committed);
    for (int i = 0; i < committed; ++i)
        EXPECT_EQ(stops[static_cast<size_t>(i)].first, std::vector<int>{i % 8});
}

} // namespace
