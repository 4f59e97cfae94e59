#pragma once
// One connection to an SQLite database file, with statements prepared once and reused. Every failure
// is a JournalError that names the file and says what to do.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class JournalError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class SqliteStatement {
  public:
    SqliteStatement(sqlite3* db, std::string_view sql, const std::string& file);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Binds by position, from 1; a null for an empty optional.
    SqliteStatement& bind(int at, int64_t value);
    SqliteStatement& bind(int at, std::string_view text);
    SqliteStatement& bindNull(int at);
    // True while a row is there; the statement is reset before its next use.
    bool step();
    void run() {
        while (step()) {
        }
    }
    int64_t integer(int column) const;
    bool isNull(int column) const;
    std::string text(int column) const;
    void reset();

  private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement{nullptr};
    const std::string& m_file;
    bool m_done{true};
};

class SqliteDatabase {
  public:
    enum class Mode { ReadWrite, ReadOnly };
    SqliteDatabase(std::string file, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void exec(std::string_view sql);
    std::unique_ptr<SqliteStatement> prepare(std::string_view sql);
    // The first column of the first row of a query that gives one.
    int64_t integer(std::string_view sql);
    int64_t lastRowId() const;
    const std::string& file() const { return m_file; }
    // How long a write waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);

    // What went wrong, in words a person can act on.
    static std::string explain(sqlite3* db, int code, const std::string& file);

  private:
    std::string m_file;
    sqlite3* m_db{nullptr};
};

// A transaction that rolls back unless committed.
class SqliteTransaction {
  public:
    explicit SqliteTransaction(SqliteDatabase& db) : m_db(db) { m_db.exec("BEGIN IMMEDIATE"); }
    ~SqliteTransaction();
    void commit() {
        m_db.exec("COMMIT");
        m_open = false;
    }

  private:
    SqliteDatabase& m_db;
    bool m_open{true};
};

} // namespace platform
