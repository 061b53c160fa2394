/*
 * Keeps players in one SQLite file, with the statements prepared once and reused. Opening sets up
 * the journal, copies an older file aside and migrates it before the statements are prepared,
 * since they name columns that the migrations add. Writes run in a transaction that takes the
 * write lock first and rolls back on any return or exception before commit. All methods share the
 * one connection and its statements, so calls must not overlap, and each use of a statement starts
 * with reset.
 */
#include "storage/sqlite_player_store.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "common/request_log.h"
#include "storage/schema_migrations.h"

namespace rankd {
namespace {

// Versions must ascend without changing meaning, since the file stores only the last one applied.
// AUTOINCREMENT keeps the id of a deleted player from being given out again. Step 3 needs two
// statements because SQLite accepts only a constant default for an added NOT NULL column.
constexpr std::array kMigrations = {
    Migration{1, R"sql(
        CREATE TABLE players (
            id            INTEGER PRIMARY KEY AUTOINCREMENT,
            key_hash      BLOB    NOT NULL UNIQUE CHECK (length(key_hash) = 32),
            name          TEXT    NOT NULL,
            country       TEXT    NOT NULL,
            age           INTEGER NOT NULL,
            gender        TEXT    NOT NULL,
            total_score   INTEGER NOT NULL DEFAULT 0,
            level_reached INTEGER NOT NULL DEFAULT 1
        ) STRICT;
    )sql"},
    Migration{2, R"sql(
        CREATE INDEX players_by_score ON players (total_score DESC, id);
    )sql"},
    // When each player was last seen, so that players gone for long are forgotten. Players from before
    // count as seen when the file was brought up to date.
    Migration{3, R"sql(
        ALTER TABLE players ADD COLUMN last_seen INTEGER NOT NULL DEFAULT 0;
        UPDATE players SET last_seen = CAST(strftime('%s', 'now') AS INTEGER);
    )sql"},
};

// How long a call waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// Copies the bytes out, so the result stays valid after the statement is reset. The size is
// checked first because the array is fixed.
KeyHash keyHashFromBlob(std::string_view blob) {
    KeyHash hash;
    if (blob.size() != hash.bytes.size()) throw StorageError("stored key hash has a wrong size");
    std::copy(blob.begin(), blob.end(), hash.bytes.begin());
    return hash;
}

// Fills parameters 1 to 4, which insertPlayer_ and updateProfile_ both reserve for the profile in
// this order; a change to either SQL text must keep that. The remaining parameters are bound by
// the caller.
void bindProfile(SqliteStatement& statement, const PlayerProfile& profile) {
    statement.bind(1, profile.name)
        .bind(2, profile.country)
        .bind(3, std::int64_t{profile.age})
        .bind(4, profile.gender);
}

// Before a schema change of a file with players in it: a whole copy beside it, "<file>.before-vN"
// for the version it is brought to, so that going back to the older program is a copy away. Written
// under another name first and renamed, so a half-written copy never stands under that name.
void copyBeforeMigrating(SqliteConnection& db, const std::filesystem::path& file, int from, int to) {
    const std::filesystem::path copy = file.string() + ".before-v" + std::to_string(to);
    const std::filesystem::path partial = copy.string() + ".partial";
    std::error_code ignored;
    // VACUUM INTO refuses a target that already has content, so a partial copy left by an
    // interrupted run is removed first. That there is usually none is no error.
    std::filesystem::remove(partial, ignored);
    try {
        SqliteStatement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, partial.string());
        // One step does the whole copy. It cannot run inside a transaction, which is why the copy
        // is made before the migration steps open theirs.
        vacuum.step();
        std::filesystem::rename(partial, copy);
    } catch (const std::exception& error) {
        std::filesystem::remove(partial, ignored);
        // Stops the migration altogether: without a copy the schema is not touched.
        throw StorageError("the schema is left at version " + std::to_string(from) + ", since no copy of " +
                           file.string() + " could be taken first: " + error.what());
    }
    writeLogLine("storage: " + file.string() + " copied to " + copy.string() +
                 " before its schema goes from version " + std::to_string(from) + " to " +
                 std::to_string(to));
}

void migrate(SqliteConnection& db, const std::filesystem::path& file) {
    int current = 0;
    {
        // The inner block finalizes this statement before the copy and the schema changes, which
        // an unfinished read could block.
        SqliteStatement version(db, "PRAGMA user_version");
        if (version.step()) current = static_cast<int>(version.integer(0));
    }
    const int latest = kMigrations.back().version;
    // A new file reports version 0 and has nothing to keep. A file newer than this program is not
    // copied either; migrateFrom rejects it. A file at version 1 is copied to a name ending in
    // .before-v3, then gets steps 2 and 3.
    if (current > 0 && current < latest) copyBeforeMigrating(db, file, current, latest);
    // Each step commits together with its version number. If step 3 fails after step 2, the file
    // stays at version 2 and the next start goes on from there.
    migrateFrom(current, kMigrations, [&db](const Migration& migration) {
        SqliteTransaction transaction(db);
        db.execute(migration.sql);
        // PRAGMA takes no bound values; the number comes from the table above.
        db.execute(("PRAGMA user_version = " + std::to_string(migration.version)).c_str());
        transaction.commit();
    });
}

}  // namespace

// The order matters: the timeout comes first so that the later commands wait for locks, and the
// migration comes last so that it already runs with the journal settings.
SqliteConnection SqlitePlayerStore::openConfigured(const std::filesystem::path& file) {
    SqliteConnection db(file);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    {
        SqliteStatement journal(db, "PRAGMA journal_mode = WAL");
        if (!journal.step() || journal.text(0) != "wal")
            throw StorageError("cannot switch the journal to WAL");
    }
    // In WAL mode FULL syncs the log at every commit, so a committed change survives a power loss.
    db.execute("PRAGMA synchronous = FULL");
    // The -wal and -shm files stay when the service stops, so that it starts again and serves reads
    // on a disk that filled up meanwhile (creating and sizing them anew would fail there).
    int persist = 1;
    if (sqlite3_file_control(db.get(), "main", SQLITE_FCNTL_PERSIST_WAL, &persist) != SQLITE_OK) {
        throw StorageError("cannot keep the WAL file");
    }
    migrate(db, file);
    return db;
}

// db_ has to be initialized before the statements, which are prepared on it and keep a reference
// to it. The numbered parameters here are the contract with the bind calls below.
SqlitePlayerStore::SqlitePlayerStore(const std::filesystem::path& file)
    : db_(openConfigured(file)),
      insertPlayer_(db_,
                    "INSERT INTO players (name, country, age, gender, key_hash, total_score, level_reached, "
                    "last_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"),
      selectIdByKey_(db_, "SELECT id FROM players WHERE key_hash = ?1"),
      selectKey_(db_, "SELECT key_hash FROM players WHERE id = ?1"),
      updateProfile_(db_,
                     "UPDATE players SET name = ?1, country = ?2, age = ?3, gender = ?4, last_seen = ?6 "
                     "WHERE id = ?5"),
      updateScore_(db_,
                   "UPDATE players SET total_score = ?1, level_reached = ?2, last_seen = ?4 WHERE id = ?3"),
      selectRank_(
          db_,
          "SELECT 1 + (SELECT count(*) FROM players AS other WHERE other.total_score > p.total_score) "
          "FROM players AS p WHERE p.id = ?1"),
      selectScores_(db_, "SELECT id, total_score FROM players"),
      selectTop_(db_,
                 "SELECT id, name, country, age, gender, total_score FROM players "
                 "ORDER BY total_score DESC, id ASC LIMIT ?1"),
      countPlayers_(db_, "SELECT count(*) FROM players"),
      markSeen_(db_, "UPDATE players SET last_seen = ?2 WHERE id = ?1"),
      deletePlayer_(db_, "DELETE FROM players WHERE id = ?1"),
      selectUnseen_(db_, "SELECT id FROM players WHERE last_seen < ?1 ORDER BY id LIMIT ?2") {}

int SqlitePlayerStore::schemaVersion() { return kMigrations.back().version; }

std::optional<PlayerId> SqlitePlayerStore::idForKey(const KeyHash& keyHash) {
    selectIdByKey_.reset().bindBlob(1, keyHash.bytes.data(), keyHash.bytes.size());
    std::optional<PlayerId> id;
    // The id is copied out before the reset, which ends the read; left open, the statement would
    // go on holding its snapshot of the file.
    if (selectIdByKey_.step()) id = selectIdByKey_.integer(0);
    selectIdByKey_.reset();
    return id;
}

// Reports on the latest INSERT, UPDATE or DELETE of this connection, so it must be called straight
// after the statement in question. Matched rows count even if their values stay the same.
bool SqlitePlayerStore::changedOneRow() const { return sqlite3_changes64(db_.get()) == 1; }

Registration SqlitePlayerStore::registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) {
    // The write lock is taken before the lookup, so no other process can register the same key
    // between the lookup and the insert.
    SqliteTransaction transaction(db_);
    if (const auto existing = idForKey(keyHash)) {
        // A known key only has its last_seen moved; the profile passed in is ignored.
        markSeen_.reset().bind(1, *existing).bind(2, now()).run();
        transaction.commit();
        return {*existing, false};
    }
    insertPlayer_.reset();
    bindProfile(insertPlayer_, profile);
    insertPlayer_.bindBlob(5, keyHash.bytes.data(), keyHash.bytes.size())
        .bind(6, std::int64_t{0})
        .bind(7, std::int64_t{kMinLevel})
        .bind(8, now())
        .run();
    // Read before anything else is inserted on this connection, since it returns the latest row
    // id.
    const PlayerId id = sqlite3_last_insert_rowid(db_.get());
    transaction.commit();
    return {id, true};
}

std::optional<KeyHash> SqlitePlayerStore::keyHashOf(PlayerId id) {
    selectKey_.reset().bind(1, id);
    std::optional<KeyHash> hash;
    // The blob is a view into the statement, so it is turned into a KeyHash before the reset
    // below.
    if (selectKey_.step()) hash = keyHashFromBlob(selectKey_.blob(0));
    selectKey_.reset();
    return hash;
}

bool SqlitePlayerStore::updateProfile(PlayerId id, const PlayerProfile& profile) {
    SqliteTransaction transaction(db_);
    updateProfile_.reset();
    bindProfile(updateProfile_, profile);
    updateProfile_.bind(5, id).bind(6, now()).run();
    // No such player: returning without commit rolls back a transaction that changed nothing.
    if (!changedOneRow()) return false;
    transaction.commit();
    return true;
}

bool SqlitePlayerStore::updateScore(PlayerId id, Score totalScore, int levelReached) {
    SqliteTransaction transaction(db_);
    // Overwrites the total and the level without comparing them to the stored ones, so a lower
    // score also takes effect.
    updateScore_.reset()
        .bind(1, totalScore)
        .bind(2, std::int64_t{levelReached})
        .bind(3, id)
        .bind(4, now())
        .run();
    if (!changedOneRow()) return false;
    transaction.commit();
    return true;
}

std::optional<std::uint64_t> SqlitePlayerStore::rankOf(PlayerId id) {
    // Only strictly higher scores count, so with 50, 40, 40, 30 both players at 40 have rank 2 and
    // the last has rank 4.
    selectRank_.reset().bind(1, id);
    std::optional<std::uint64_t> rank;
    if (selectRank_.step()) rank = static_cast<std::uint64_t>(selectRank_.integer(0));
    selectRank_.reset();
    return rank;
}

void SqlitePlayerStore::forEachScore(const std::function<void(PlayerId, Score)>& visit) {
    // Rows are handed over while the query is still running, without collecting them first. The
    // visitor must not call this method again, as that would reset the statement being read.
    selectScores_.reset();
    while (selectScores_.step()) visit(selectScores_.integer(0), selectScores_.integer(1));
    selectScores_.reset();
}

std::vector<ListedPlayer> SqlitePlayerStore::topPlayers(std::size_t limit) {
    std::vector<ListedPlayer> players;
    players.reserve(limit);
    // Ties go to the lower id, so the same data gives the same list each time.
    selectTop_.reset().bind(1, static_cast<std::int64_t>(limit));
    while (selectTop_.step()) {
        players.push_back({selectTop_.integer(0),
                           {selectTop_.text(1), selectTop_.text(2), static_cast<int>(selectTop_.integer(3)),
                            selectTop_.text(4)},
                           selectTop_.integer(5)});
    }
    selectTop_.reset();
    return players;
}

std::size_t SqlitePlayerStore::playerCount() {
    countPlayers_.reset();
    const std::size_t count = countPlayers_.step() ? static_cast<std::size_t>(countPlayers_.integer(0)) : 0;
    countPlayers_.reset();
    return count;
}

void SqlitePlayerStore::insertPlayers(const std::vector<SeedPlayer>& players) {
    // One transaction for the whole list means one sync to disk instead of one per player. A key
    // that is already stored breaks the UNIQUE rule, and the exception then undoes every row.
    SqliteTransaction transaction(db_);
    for (const SeedPlayer& player : players) {
        insertPlayer_.reset();
        bindProfile(insertPlayer_, player.profile);
        insertPlayer_.bindBlob(5, player.keyHash.bytes.data(), player.keyHash.bytes.size())
            .bind(6, player.totalScore)
            .bind(7, std::int64_t{player.levelReached})
            .bind(8, now())
            .run();
    }
    transaction.commit();
}

void SqlitePlayerStore::markSeen(PlayerId id) {
    SqliteTransaction transaction(db_);
    // An unknown id changes no row and is not reported.
    markSeen_.reset().bind(1, id).bind(2, now()).run();
    transaction.commit();
}

Deletion SqlitePlayerStore::deletePlayer(PlayerId id, const KeyHash& keyHash) {
    SqliteTransaction transaction(db_);
    // Read under the write lock, so the key that is compared still belongs to the player when the
    // row is deleted. Both early returns roll back without having changed anything.
    const auto stored = keyHashOf(id);
    if (!stored) return Deletion::absent;
    if (!sameKeyHash(*stored, keyHash)) return Deletion::refused;
    deletePlayer_.reset().bind(1, id).run();
    transaction.commit();
    return Deletion::deleted;
}

std::vector<PlayerId> SqlitePlayerStore::forgetPlayersSeenBefore(WallSeconds cutoff, std::size_t limit) {
    SqliteTransaction transaction(db_);
    std::vector<PlayerId> ids;
    // Strictly before the cutoff: with a cutoff of 1000, a player seen at 999 goes and one seen at
    // 1000 stays. The lowest ids are taken first, up to the limit.
    selectUnseen_.reset().bind(1, cutoff).bind(2, static_cast<std::int64_t>(limit));
    while (selectUnseen_.step()) ids.push_back(selectUnseen_.integer(0));
    selectUnseen_.reset();
    // The ids are collected and the query is reset before the first deletion, so no row is removed
    // from under a running read. A failure part way undoes all the deletions.
    for (const PlayerId id : ids) deletePlayer_.reset().bind(1, id).run();
    transaction.commit();
    return ids;
}

}  // namespace rankd
