#pragma once
// Thin RAII wrappers over the SQLite C API: a connection, prepared statements with bound values, and
// a write transaction that rolls back unless committed. Every failure throws StorageError.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace rankd {

class SqliteConnection {
public:
    explicit SqliteConnection(const std::filesystem::path& file);
    sqlite3* get() const { return db_.get(); }
    // Runs SQL text that binds nothing (schema changes, pragmas).
    void execute(const char* sql);
    [[noreturn]] void fail(std::string_view what) const;

private:
    struct Closer {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    std::unique_ptr<sqlite3, Closer> db_;
};

class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, std::string_view sql);

    // Clears the last use: result rows, read locks and bindings.
    SqliteStatement& reset();
    SqliteStatement& bind(int index, std::int64_t value);
    SqliteStatement& bind(int index, std::string_view text);
    SqliteStatement& bindBlob(int index, const void* data, std::size_t size);
    // True while a row is ready; false when the statement is done.
    bool step();
    void run();  // steps a statement that returns no rows

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::string_view blob(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    SqliteConnection& connection_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// BEGIN IMMEDIATE on construction; ROLLBACK on destruction unless commit() succeeded.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteConnection& connection_;
    bool open_ = true;
};

}  // namespace rankd
