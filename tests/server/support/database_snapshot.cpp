/*
 * Reads a data folder straight from disk, so that tests can compare what is stored at different
 * moments. Both public functions pass a SELECT to query(), which opens rankd.sqlite read-only for
 * that one call and hands each row to a callback. dataSnapshot() turns the rows into text and adds
 * a line per photo file, while storedScores() fills a map. No state is kept between calls.
 */
#include "support/database_snapshot.h"

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace rankd::test {

namespace {

// Runs `sql` on the data folder's database through a read-only connection, calling `row` per row.
void query(const std::filesystem::path& dataDir, const char* sql,
           const std::function<void(sqlite3_stmt*)>& row) {
    sqlite3* db = nullptr;
    const std::string file = (dataDir / "rankd.sqlite").string();
    const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    // Takes the handle before rc is checked, because a failed open can still leave a handle to
    // close.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    if (rc != SQLITE_OK) throw std::runtime_error("cannot open " + file);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    // Declared after closer, so it is finalised first; sqlite3_close refuses while a statement is
    // still open.
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
    while (sqlite3_step(raw) == SQLITE_ROW) row(raw);
}

}  // namespace

std::string dataSnapshot(const std::filesystem::path& dataDir) {
    std::ostringstream out;
    query(dataDir, "SELECT * FROM players ORDER BY id", [&](sqlite3_stmt* raw) {
        for (int c = 0; c < sqlite3_column_count(raw); ++c) {
            // Read as a blob, an integer comes out as its decimal text. A NULL column gives a null
            // pointer and zero bytes, so only its name is printed.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, c));
            out << sqlite3_column_name(raw, c) << '='
                << std::string(bytes ? bytes : "", sqlite3_column_bytes(raw, c)) << '|';
        }
        out << '\n';
    });
    // directory_iterator has no fixed order; the sorted set makes snapshots of the same files
    // equal.
    std::set<std::string> photos;
    const auto photoDir = dataDir / "photos";
    if (std::filesystem::exists(photoDir)) {
        for (const auto& entry : std::filesystem::directory_iterator(photoDir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            photos.insert(entry.path().filename().string() + ":" +
                          std::to_string(std::hash<std::string>{}(bytes.str())));
        }
    }
    for (const auto& photo : photos) out << photo << '\n';
    return out.str();
}

std::map<std::int64_t, std::int64_t> storedScores(const std::filesystem::path& dataDir) {
    std::map<std::int64_t, std::int64_t> scores;
    query(dataDir, "SELECT id, total_score FROM players",
          [&](sqlite3_stmt* row) { scores[sqlite3_column_int64(row, 0)] = sqlite3_column_int64(row, 1); });
    return scores;
}

}  // namespace rankd::test
