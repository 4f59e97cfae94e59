// Language files: the shipped ones carry every text key, and a broken file says where it broke.

#include "platform/services/LanguageDatabase.h"
#include "platform/runtime/Failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <sys/stat.h>

namespace {

// The German test pairs these keys with its texts by position, so a key added, removed or moved
// here needs the same change there.
const char* const kKeys[] = {"@PLCStatus.20", "@PLCStatus.21", "@PLCStatus.22", "@PLCStatus.30",
                             "@PLCStatus.31", "@PLCStatus.32", "@PLCStatus.33", "@PLCStatus.34",
                             "@PLCStatus.35", "@PLCStatus.36", "@PLCStatus.37"};

// Each test gets its own path in the temporary folder. The file comes into being when write() is
// called and is removed after the test.
class LanguageFile : public ::testing::Test {
  protected:
    // The temporary stream is closed at the end of the statement, so the content is on disk before
    // the path is returned. Binary mode keeps line ends and broken bytes as given, and each call
    // replaces the earlier content.
    std::string write(const std::string& content) {
        std::ofstream(m_path, std::ios::binary) << content;
        return m_path.string();
    }
    // A test that wrote no file is fine here, since remove() just returns false when there is
    // nothing to delete.
    void TearDown() override { std::filesystem::remove(m_path); }

  private:
    // Unique per run: the same test may run in several build trees at once.
    std::filesystem::path m_path = std::filesystem::temp_directory_path() /
                                   ("ostrel-lang-" + std::to_string(std::random_device()()) + ".lang");
};

TEST(ShippedLanguages, CarryEveryTextKeyWithAText) {
    for (const char* language : {"de", "en", "ar"}) {
        platform::LanguageDatabase database;
        database.loadFile(platform::languageFilePath(OSTREL_ASSETS_DIR, language));
        for (const char* key : kKeys) {
            auto text = database.lookup(key);
            // Stops the test on a missing key, because the checks below dereference the text.
            ASSERT_TRUE(text) << language << " " << key;
            EXPECT_FALSE(text->empty()) << language << " " << key;
            // A text starting with '@' would look like a key left in place of its translation.
            EXPECT_NE(text->front(), '@') << language << " " << key;
        }
    }
}

TEST(ShippedLanguages, GermanIsTheWindowsOwnWording) {
    platform::LanguageDatabase de;
    de.loadFile(platform::languageFilePath(OSTREL_ASSETS_DIR, "de"));
    const char* const texts[] = {"Stoppdiagnose",       "Aktuell",          "Auslöser",
                                 "Stop bei Einrichten", "Endstellung",      "Positionierter Schnellhalt",
                                 "Schnellhalt",         "Sicherheitskreis", "Not-Aus-Kreis",
                                 "Watchdog-Fehler",     "IO-Fehler"};
    // The loop runs over the keys and uses the same index for the texts, so both lists must have
    // the same length and order.
    for (size_t i = 0; i < std::size(kKeys); ++i)
        EXPECT_EQ(de.lookup(kKeys[i]), texts[i]) << kKeys[i];
}

TEST(LanguagePaths, OnlyPlainLanguageCodesBecomePaths) {
    EXPECT_EQ(platform::languageFilePath("/opt/assets", "ar"), "/opt/assets/lang/ar.lang");
    // Besides names that would leave the language folder, upper case and a single letter are
    // refused as well.
    for (const char* code : {"", "../x", "de/..", "DE", "d"})
        EXPECT_THROW(platform::languageFilePath("/opt/assets", code), platform::Failure) << code;
}

TEST_F(LanguageFile, ReadsKeysAndTextsSkippingCommentsAndBlankLines) {
    platform::LanguageDatabase database;
    // The input starts with a UTF-8 byte order mark, which must not become part of the first line.
    // Blanks around the key are dropped, while the text is kept from the first '=' to the line
    // end, including its blanks and any further '=', but without the carriage return.
    database.loadFile(write("\xEF\xBB\xBF# comment\r\n\r\n   \n  # indented comment\n@A=Text with = sign \r\n"
                            " @B =  leading blanks stay\n@C=\n"));
    EXPECT_EQ(database.lookup("@A"), "Text with = sign ");
    EXPECT_EQ(database.lookup("@B"), "  leading blanks stay");
    EXPECT_EQ(database.lookup("@C"), "");
    // A comment line must not turn up as an entry.
    EXPECT_EQ(database.lookup("# comment"), std::nullopt);
}

TEST_F(LanguageFile, ABadLineNamesTheFileTheLineAndTheReason) {
    struct {
        // Owned strings and not literals, because two of the rows build long content at run time.
        std::string content;
        const char* line;
        const char* reason;
    } cases[] = {
        {"@A=1\nno equals sign\n", "line 2", "no '='"},
        {"# c\n\n=text\n", "line 3", "key"},
        {"@A=1\n@B=2\n@A=3\n", "line 3", "already given on line 1"},
        {"@A=\xC3\n", "line 1", "UTF-8"},
        {"@A=\xC0\xAF\n", "line 1", "UTF-8"},
        {"@A=1\n@B=" + std::string(5000, 'x') + "\n", "line 2", "longer than 4096 bytes"},
        {std::string(2 * 1024 * 1024, '\n'), "", "larger than 1024 KiB"},
    };
    for (const auto& c : cases) {
        platform::LanguageDatabase database;
        // An entry set beforehand shows whether a failed load disturbs what the database already
        // held.
        database.set("@Kept", "kept");
        std::string path = write(c.content);
        try {
            database.loadFile(path);
            // Records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << c.reason;
        } catch (const platform::Failure& failure) {
            const std::string& description = failure.description();
            EXPECT_NE(description.find(path), std::string::npos) << description;
            // The oversized file has no line to name; its empty string is found in any
            // description, so this check then passes by itself.
            EXPECT_NE(description.find(c.line), std::string::npos) << description;
            EXPECT_NE(description.find(c.reason), std::string::npos) << description;
        }
        EXPECT_EQ(database.lookup("@Kept"), "kept"); // a broken file changes nothing
    }
}

// A named pipe without a writer would hold the loader up for good; a device never ends.
TEST_F(LanguageFile, WhatIsNotARegularFileIsRefusedAtOnce) {
    // write() is used here for its unique path, and the suffix gives the pipe a name of its own
    // beside the regular file.
    std::string pipe = write("") + ".fifo";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe, an endless device and a folder: three things that exist under their path but cannot
    // be loaded.
    for (const std::string& path : {pipe, std::string("/dev/zero"), std::string(OSTREL_ASSETS_DIR)}) {
        platform::LanguageDatabase database;
        try {
            database.loadFile(path);
            ADD_FAILURE() << path;
        } catch (const platform::Failure& failure) {
            EXPECT_EQ(failure.number(), platform::kFileNotFound) << path;
            EXPECT_NE(failure.description().find("'" + path + "' is not a regular file"), std::string::npos)
                << failure.description();
        }
    }
    // TearDown() removes just the regular file, so the pipe has to be deleted here.
    std::filesystem::remove(pipe);
}

TEST_F(LanguageFile, AMissingFileIsFileNotFound) {
    platform::LanguageDatabase database;
    try {
        database.loadFile("/nonexistent/ostrel/de.lang");
        FAIL();
    } catch (const platform::Failure& failure) {
        // The same number as for a path that is not a regular file, so callers tell the two apart
        // by the description alone.
        EXPECT_EQ(failure.number(), platform::kFileNotFound);
        EXPECT_NE(failure.description().find("/nonexistent/ostrel/de.lang"), std::string::npos);
    }
}

} // namespace
