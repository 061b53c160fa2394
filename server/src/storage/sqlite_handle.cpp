/*
 * Wraps a SQLite connection, its prepared statements and its write transactions so that each is
 * released by its destructor. A statement goes through reset, bind, step and then column reads;
 * statements and transactions keep a reference to their connection, which must outlive them.
 * Errors end up in fail, which adds SQLite's own message.
 */
#include "storage/sqlite_handle.h"

#include "storage/player_store.h"

namespace rankd {

SqliteConnection::SqliteConnection(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    // NOMUTEX turns off SQLite's locking for this connection, so two threads must not use it at
    // the same time.
    const int rc = sqlite3_open_v2(
        file.c_str(), &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
    db_.reset(raw);  // a handle comes back even on failure and must be closed
    if (rc != SQLITE_OK) {
        throw StorageError("cannot open " + file.string() + ": " +
                           (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
}

void SqliteConnection::execute(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail("execute");
}

// SQLite keeps only the message of the latest call, so this has to come right after the one that
// failed.
void SqliteConnection::fail(std::string_view what) const {
    throw StorageError(std::string(what) + ": " + sqlite3_errmsg(db_.get()));
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : connection_(connection) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(connection.get(), sql.data(), static_cast<int>(sql.size()),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        connection.fail("prepare");
    }
    statement_.reset(raw);
}

SqliteStatement& SqliteStatement::reset() {
    // The result is ignored because it repeats the error of the last step, which step has already
    // thrown.
    sqlite3_reset(statement_.get());
    sqlite3_clear_bindings(statement_.get());
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK) connection_.fail("bind");
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
    // TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before the
    // statement runs.
    if (sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        connection_.fail("bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, std::size_t size) {
    if (sqlite3_bind_blob64(statement_.get(), index, data, size, SQLITE_TRANSIENT) != SQLITE_OK) {
        connection_.fail("bind");
    }
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_.fail("step");
}

void SqliteStatement::run() {
    while (step()) {}
}

std::int64_t SqliteStatement::integer(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::text(int column) const {
    // The text is read before its size, since reading may convert the value and change its length.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data == nullptr ? std::string() : std::string(data, static_cast<std::size_t>(size));
}

// The view points into SQLite's memory and ends with the next step or reset; copy it before then.
std::string_view SqliteStatement::blob(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    return data == nullptr ? std::string_view() : std::string_view(data, static_cast<std::size_t>(size));
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection) : connection_(connection) {
    // Takes the write lock at once, so what the transaction reads cannot be changed by another
    // writer before it writes.
    connection_.execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    // Calls SQLite directly and ignores the result, because execute could throw out of a
    // destructor.
    if (open_) sqlite3_exec(connection_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
    connection_.execute("COMMIT");
    // Reached only if COMMIT succeeded; after a failure the destructor still rolls back.
    open_ = false;
}

}  // namespace rankd
