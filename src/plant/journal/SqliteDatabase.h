#pragma once
// One connection to an SQLite database file, with statements prepared once and reused. Every failure
// is a JournalError that names the file and says what to do.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

class JournalError : public std::runtime_error {
  public:
    explicit JournalError(const std::string& what, int code = 0) : std::runtime_error(what), m_code(code) {}
    // Another connection holds the write lock: worth trying again later.
    bool busy() const;
    int code() const { return m_code; }

  private:
    int m_code; // SQLite's result code, 0 when not from SQLite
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

// A statement of the database's cache while it is in use; reset when the use ends, so that no
// read is left open.
class SqliteStatementUse {
  public:
    explicit SqliteStatementUse(SqliteStatement& statement) : m_statement(statement) {}
    ~SqliteStatementUse() { m_statement.reset(); }
    SqliteStatementUse(const SqliteStatementUse&) = delete;
    SqliteStatementUse& operator=(const SqliteStatementUse&) = delete;
    SqliteStatement* operator->() const { return &m_statement; }

  private:
    SqliteStatement& m_statement;
};

class SqliteDatabase {
  public:
    // Immutable: read-only where even SQLite's shared-memory file cannot be made, for a file that no
    // program writes now.
    enum class Mode { ReadWrite, ReadOnly, Immutable };
    SqliteDatabase(std::string file, Mode mode);
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    void exec(std::string_view sql);
    std::unique_ptr<SqliteStatement> prepare(std::string_view sql);
    // The statement prepared once for this connection and kept: for what runs at every event.
    SqliteStatementUse statement(const std::string& sql);
    // The first column of the first row of a query that gives one.
    int64_t integer(std::string_view sql);
    int64_t lastRowId() const;
    const std::string& file() const { return m_file; }
    // How long a write waits for another connection's lock before it fails.
    void setBusyTimeout(int milliseconds);
    // Keeps the -wal and -shm files after the last connection closes (WAL mode).
    void keepWalFiles();

    // What went wrong, in words a person can act on.
    static std::string explain(sqlite3* db, int code, const std::string& file);

  private:
    std::string m_file;
    sqlite3* m_db{nullptr};
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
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
