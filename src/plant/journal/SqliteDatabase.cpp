/*
 * Wraps SQLite connections, statements and transactions so that failures to open, prepare or run
 * become JournalError with advice for the user. A statement is bound, stepped until step() returns
 * false, and is then at rest and ready for new values; m_done tracks this. Statements come either
 * from prepare(), owned by the caller, or from a cache keyed by their SQL text. Connections are
 * opened without SQLite's own mutex, so a connection and its statements must not be used by two
 * threads at once.
 */
#include "plant/journal/SqliteDatabase.h"

#include <sqlite3.h>

#include <cstdio>

namespace platform {

bool JournalError::busy() const {
    // Extended codes add detail above the low byte: 517, a busy snapshot, is 5 plus 2 times 256
    // and still counts as busy.
    return (m_code & 0xFF) == SQLITE_BUSY;
}

// The message is that of the connection's latest call, so ask before making another one. Without a
// connection only the code can be explained.
std::string SqliteDatabase::explain(sqlite3* db, int code, const std::string& file) {
    std::string what = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    std::string text = "the journal " + file + ": " + what;
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return text + " (another program holds it locked; close that program or give another journal file)";
    case SQLITE_FULL:
        return text +
               " (the disk is full or the file may not grow; make room, the stops since then are not kept)";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return text + " (this file is not a stop journal; give a new file name or the right file)";
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return text + " (check that the folder exists and the file may be written)";
    case SQLITE_IOERR:
        return text + " (the disk refused a write; check free space and the file's size limit)";
    default:
        return text;
    }
}

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, const std::string& file)
    : m_db(db), m_file(file) {
    // The length is passed, so the view needs no terminator. On failure SQLite leaves the
    // statement null, and nothing has to be finalized.
    int code = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (code != SQLITE_OK) throw JournalError(SqliteDatabase::explain(db, code, file));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int at, int64_t value) {
    // SQLite refuses to bind while a statement is in the middle of its rows. A reset keeps the
    // values bound so far, so binds can be chained.
    reset();
    sqlite3_bind_int64(m_statement, at, value);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int at, std::string_view text) {
    reset();
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before
    // step().
    sqlite3_bind_text(m_statement, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int at) {
    reset();
    sqlite3_bind_null(m_statement, at);
    return *this;
}

void SqliteStatement::reset() {
    if (m_done) return;
    sqlite3_reset(m_statement);
    m_done = true;
}

// After true, the columns can be read until the next step or reset. After false, another step()
// would run the query from the start.
bool SqliteStatement::step() {
    m_done = false;
    int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW) return true;
    // Resetting at once, at the end or on an error, lets go of the read instead of holding it
    // until the next use. The connection still has the step's error message for explain().
    sqlite3_reset(m_statement);
    m_done = true;
    if (code == SQLITE_DONE) return false;
    throw JournalError(SqliteDatabase::explain(m_db, code, m_file), code);
}

int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string SqliteStatement::text(int column) const {
    const unsigned char* value = sqlite3_column_text(m_statement, column);
    // NULL reads as an empty string; use isNull() to tell them apart. Text ends at its first zero
    // byte.
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

namespace {

// A file name as an SQLite URI with the immutable flag.
std::string immutableUri(const std::string& file) {
    std::string uri = "file:";
    for (unsigned char c : file) {
        // These would end the path or start an escape in a URI: "a?b" becomes
        // "file:a%3Fb?immutable=1". The char is unsigned, so UTF-8 bytes are not taken for control
        // characters.
        if (c == '%' || c == '?' || c == '#' || c < 0x20) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

} // namespace

SqliteDatabase::SqliteDatabase(std::string file, Mode mode) : m_file(std::move(file)) {
    int flags = mode == Mode::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    std::string name = m_file;
    if (mode == Mode::Immutable) {
        flags |= SQLITE_OPEN_URI;
        name = immutableUri(m_file);
    }
    int code = sqlite3_open_v2(name.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        // SQLite usually hands out a connection even when opening fails. The message is taken from
        // it before it is closed, here because the destructor will not run.
        std::string text = explain(m_db, code, m_file);
        sqlite3_close(m_db);
        throw JournalError(text);
    }
    // From here on codes may carry extended detail, which is why comparisons mask the low byte.
    sqlite3_extended_result_codes(m_db, 1);
}

SqliteDatabase::~SqliteDatabase() {
    // Cached statements are finalized before the connection closes. With close_v2, a statement
    // from prepare() that is still alive only delays the actual closing.
    m_statements.clear();
    sqlite3_close_v2(m_db);
}

void SqliteDatabase::setBusyTimeout(int milliseconds) {
    sqlite3_busy_timeout(m_db, milliseconds);
}

// SQLite otherwise deletes the -wal and -shm files when the last connection closes. Keeping them
// helps readers that may not create files in the folder.
void SqliteDatabase::keepWalFiles() {
    int keep = 1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
}

void SqliteDatabase::exec(std::string_view sql) {
    // sqlite3_exec needs a terminated string, which a view does not promise.
    std::string text(sql);
    int code = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) throw JournalError(explain(m_db, code, m_file), code);
}

std::unique_ptr<SqliteStatement> SqliteDatabase::prepare(std::string_view sql) {
    return std::make_unique<SqliteStatement>(m_db, sql, m_file);
}

// The same SQL text gives the same statement, so two overlapping uses would disturb each other.
// Values bound earlier stay until bound again. If preparing throws, the empty entry remains and
// the next call tries again.
SqliteStatementUse SqliteDatabase::statement(const std::string& sql) {
    std::unique_ptr<SqliteStatement>& kept = m_statements[sql];
    if (!kept) kept = prepare(sql);
    kept->reset();
    return SqliteStatementUse(*kept);
}

// For queries with a single value; no row gives 0, just as a stored 0 does.
int64_t SqliteDatabase::integer(std::string_view sql) {
    SqliteStatement query(m_db, sql, m_file);
    return query.step() ? query.integer(0) : 0;
}

int64_t SqliteDatabase::lastRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

// Rolls back a transaction still marked open, for example when an exception leaves its scope. The
// error is swallowed because a throwing destructor would end the program.
SqliteTransaction::~SqliteTransaction() {
    if (!m_open) return;
    try {
        m_db.exec("ROLLBACK");
    } catch (const JournalError&) {
        // SQLite has rolled back already when a write failed on a full disk.
    }
}

} // namespace platform
