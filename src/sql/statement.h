#pragma once
// The SQLite calls every database of the app makes: a statement that finalizes itself, its preparation
// with the reason when it fails, SQL run for its effect, and a text column read as a string.
#include <sqlite3.h>

#include <memory>
#include <string>

namespace wordlark::sql {

struct Finalize {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Null when `sql` does not compile; then `why` (when given) says why.
inline Statement prepare(sqlite3* db, const char* sql, std::string* why) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) {
        if (why) *why = sqlite3_errmsg(db);
        sqlite3_finalize(raw);
        return nullptr;
    }
    return Statement(raw);
}

// Runs `sql`, one statement or several, for its effect.
inline bool exec(sqlite3* db, const char* sql, std::string* why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (why) *why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Empty for NULL.
inline std::string textColumn(sqlite3_stmt* st, int col) {
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

}  // namespace wordlark::sql
