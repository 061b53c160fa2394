/*
 * Holds at most one SQLite connection: open drops the previous one first, so a failed open leaves
 * none.
 */
#include "app/database.h"

#include <sqlite3.h>

namespace wordlark {

bool Database::open(const std::string& path, std::string* error) {
    close();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = db ? sqlite3_errmsg(db) : "cannot open";
        // SQLite can hand back a handle even on failure; it is closed after its message has been
        // copied.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 1000);
    db_ = db;
    return true;
}

void Database::close() {
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool Database::hasTable(const std::string& table) const {
    if (!db_) return false;
    sqlite3_stmt* st = nullptr;
    // SQLite reads the file lazily, so a file that is no database may open and fail first here,
    // giving false.
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?1", -1, &st,
                           nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(st, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
    sqlite3_finalize(st);
    return found;
}

}  // namespace wordlark
