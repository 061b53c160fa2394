/*
 * Keeps players, their scores and their key hashes in PostgreSQL. The constructor migrates the
 * schema on one pooled connection; after that each method borrows a connection, sends its numbers
 * as text parameters and turns the result rows into return values. Rules that must hold between
 * instances, such as one player per key or a key check before a change, sit inside single SQL
 * statements, so no state is kept here between calls. Deleting players also removes their photos
 * and corrects the byte total that the photo store checks its quota against.
 */
#include "storage/postgres_player_store.h"

#include <algorithm>
#include <array>

#include "storage/schema_migrations.h"

namespace rankd {
namespace {

// Appended to, never edited once released. Photos live here too (see postgres_photo_store).
constexpr std::array kMigrations = {
    Migration{1, R"sql(
        CREATE TABLE players (
            id            BIGSERIAL PRIMARY KEY,
            key_hash      BYTEA   NOT NULL UNIQUE CHECK (length(key_hash) = 32),
            name          TEXT    NOT NULL,
            country       TEXT    NOT NULL,
            age           INTEGER NOT NULL,
            gender        TEXT    NOT NULL,
            total_score   BIGINT  NOT NULL DEFAULT 0,
            level_reached INTEGER NOT NULL DEFAULT 1
        );
        CREATE INDEX players_by_score ON players (total_score DESC, id);
        CREATE TABLE photos (
            id   BIGINT PRIMARY KEY REFERENCES players (id),
            jpeg BYTEA  NOT NULL
        );
        CREATE TABLE photo_usage (one BOOLEAN PRIMARY KEY CHECK (one), bytes BIGINT NOT NULL);
        INSERT INTO photo_usage VALUES (true, 0);
    )sql"},
    // When each player was last seen (seconds since 1970), so that players gone for long are forgotten;
    // players from before count as seen when the schema was brought up to date.
    Migration{2, R"sql(
        ALTER TABLE players ADD COLUMN last_seen BIGINT NOT NULL DEFAULT (extract(epoch FROM now()))::bigint;
    )sql"},
};

// Several instances may start at once: the first takes the lock and migrates, the others wait.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7243001)";

// Runs every outstanding step in one transaction. PostgreSQL rolls back schema changes too, so a
// failing step leaves the database at the version it had before, and the advisory lock ends with
// the transaction either way.
void migrate(PgConnection& db) {
    db.execute("BEGIN");
    try {
        // The lock must come before the version is read. If two instances start on an empty
        // database, the second waits here, then reads version 2 and applies nothing; reading
        // first, both would see 0 and try to create the same tables.
        db.execute(kMigrationLock);
        db.execute("CREATE TABLE IF NOT EXISTS rankd_schema (version INTEGER NOT NULL)");
        // The table gets one row per applied step, so the highest version is the current one;
        // coalesce turns the NULL of an empty table into 0, which makes every step run.
        const PgResult current = db.run("SELECT coalesce(max(version), 0) FROM rankd_schema");
        migrateFrom(static_cast<int>(current.integer(0, 0)), kMigrations, [&db](const Migration& migration) {
            db.execute(migration.sql);
            // Recorded in the same transaction as the step itself, so the version and the schema
            // cannot disagree.
            db.run("INSERT INTO rankd_schema VALUES ($1)",
                   {PgValue::text(std::to_string(migration.version))});
        });
        db.execute("COMMIT");
    } catch (...) {
        // A rollback can fail as well, for instance on a broken connection. That second error is
        // dropped so that the caller gets the one that stopped the migration.
        try {
            db.execute("ROLLBACK");
        } catch (const StorageError&) {}
        throw;
    }
}

// Passes the hash as raw bytes with an explicit length, since a hash may contain zero bytes. The
// view points into keyHash, which has to stay alive while the value is in use.
PgValue keyValue(const KeyHash& keyHash) {
    return PgValue::raw({reinterpret_cast<const char*>(keyHash.bytes.data()), keyHash.bytes.size()});
}

}  // namespace

PostgresPlayerStore::PostgresPlayerStore(const std::string& conninfo, std::size_t connections)
    : pool_(conninfo, connections) {
    // The borrowed connection is held until migrate returns. If it throws, the constructor fails,
    // so no store exists on an unmigrated schema.
    migrate(*pool_.take());
}

// Relies on the table being in ascending order, as migrateFrom does when it takes the last entry
// as the latest version.
int PostgresPlayerStore::schemaVersion() { return kMigrations.back().version; }

// Finds or creates the player for a key. A key that is already known keeps its stored profile: the
// new name, country, age and gender are ignored, and created is false.
Registration PostgresPlayerStore::registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) {
    const auto db = pool_.take();
    const std::string age = std::to_string(profile.age);
    const std::string seen = std::to_string(now());
    // The values are used by both attempts; the number texts are named locals declared before the
    // vector, so they outlive it.
    const std::vector<PgValue> values{PgValue::text(profile.name), PgValue::text(profile.country),
                                      PgValue::text(age),          PgValue::text(profile.gender),
                                      keyValue(keyHash),           PgValue::text(seen)};
    // A registration of the same key that commits meanwhile is not in this statement's snapshot:
    // then neither branch has a row, and the statement runs again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Both halves of the UNION see the snapshot from before the insert, so a new player
        // appears only in the first half, with 1, and an existing one only in the second, with 0.
        const PgResult result = db->run(
            "WITH inserted AS (INSERT INTO players (name, country, age, gender, key_hash, last_seen) VALUES "
            "($1, $2, $3, $4, $5, $6) "
            "ON CONFLICT (key_hash) DO NOTHING RETURNING id) "
            "SELECT id, 1 FROM inserted UNION ALL SELECT id, 0 FROM players WHERE key_hash = $5",
            values);
        if (result.rows() > 0) {
            const Registration registration{result.integer(0, 0), result.integer(0, 1) == 1};
            if (!registration.created) markSeen(registration.id);
            return registration;
        }
    }
    // Reached when both attempts came back empty, which takes more than one lost race: the second
    // attempt has a fresh snapshot and sees a registration committed during the first, unless that
    // player is gone again.
    throw StorageError("registration found no player");
}

std::optional<KeyHash> PostgresPlayerStore::keyHashOf(PlayerId id) {
    const auto db = pool_.take();
    const std::string idText = std::to_string(id);
    const PgResult result =
        db->run("SELECT key_hash FROM players WHERE id = $1", {PgValue::text(idText)}, true);
    if (result.rows() == 0) return std::nullopt;
    const std::string_view bytes = result.text(0, 0);
    KeyHash hash;
    // The array has a fixed size, so the length is checked before the copy; a longer value would
    // be written past its end.
    if (bytes.size() != hash.bytes.size()) throw StorageError("stored key hash has a wrong size");
    std::copy(bytes.begin(), bytes.end(), hash.bytes.begin());
    return hash;
}

// The id is the primary key, so one row or none changes. PostgreSQL counts matched rows even when
// the values stay the same, so false means that there is no such player.
bool PostgresPlayerStore::updateProfile(PlayerId id, const PlayerProfile& profile) {
    const auto db = pool_.take();
    const std::string age = std::to_string(profile.age);
    const std::string idText = std::to_string(id);
    const std::string seen = std::to_string(now());
    return db->run(
                 "UPDATE players SET name = $1, country = $2, age = $3, gender = $4, last_seen = $6 WHERE id "
                 "= $5",
                 {PgValue::text(profile.name), PgValue::text(profile.country), PgValue::text(age),
                  PgValue::text(profile.gender), PgValue::text(idText), PgValue::text(seen)})
               .changed() == 1;
}

// Stores the given total as it is, without comparing it to the old one: a lower score replaces a
// higher one. Sending the same call twice gives the same row.
bool PostgresPlayerStore::updateScore(PlayerId id, Score totalScore, int levelReached) {
    const auto db = pool_.take();
    const std::string score = std::to_string(totalScore);
    const std::string level = std::to_string(levelReached);
    const std::string idText = std::to_string(id);
    const std::string seen = std::to_string(now());
    return db->run("UPDATE players SET total_score = $1, level_reached = $2, last_seen = $4 WHERE id = $3",
                   {PgValue::text(score), PgValue::text(level), PgValue::text(idText), PgValue::text(seen)})
               .changed() == 1;
}

// False covers both an unknown id and a key that does not match; the row count cannot tell the two
// apart.
bool PostgresPlayerStore::updateScoreWithKey(PlayerId id, const KeyHash& keyHash, Score totalScore,
                                             int levelReached) {
    const auto db = pool_.take();
    const std::string score = std::to_string(totalScore);
    const std::string level = std::to_string(levelReached);
    const std::string idText = std::to_string(id);
    const std::string seen = std::to_string(now());
    return db->run(
                 "UPDATE players SET total_score = $1, level_reached = $2, last_seen = $5 "
                 "WHERE id = $3 AND key_hash = $4",
                 {PgValue::text(score), PgValue::text(level), PgValue::text(idText), keyValue(keyHash),
                  PgValue::text(seen)})
               .changed() == 1;
}

// Sends four parallel arrays, one element per update, which unnest turns back into rows. The
// answer has one entry per update in the caller's order, although the arrays are sorted by id. An
// empty batch sends empty arrays and returns an empty vector.
std::vector<bool> PostgresPlayerStore::updateScoresWithKey(const std::vector<ScoreUpdate>& updates) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Array literals of numbers and of hex digits: nothing in them needs quoting.
    std::vector<const ScoreUpdate*> byId;
    // Pointers are sorted rather than the updates, which leaves the caller's vector untouched and
    // copies no key hashes.
    for (const ScoreUpdate& update : updates) byId.push_back(&update);
    std::sort(byId.begin(), byId.end(),
              [](const ScoreUpdate* a, const ScoreUpdate* b) { return a->id < b->id; });
    std::string ids = "{", scores = "{", levels = "{", keys = "{";
    for (const ScoreUpdate* next : byId) {
        const ScoreUpdate& update = *next;
        // Only the opening brace is there before the first element, so that one gets no comma. All
        // four arrays grow together, so the length of ids decides for each: ids 7 and 3 become
        // {3,7}.
        const char* comma = ids.size() > 1 ? "," : "";
        ids += comma + std::to_string(update.id);
        scores += comma + std::to_string(update.totalScore);
        levels += comma + std::to_string(update.levelReached);
        keys += comma;
        for (const std::uint8_t byte : update.keyHash.bytes) {
            // High half first, as decode expects: byte 0x5A gives 5 and then 10, written as 5a.
            keys.push_back(kHex[byte >> 4]);
            keys.push_back(kHex[byte & 0xF]);
        }
    }
    ids += '}', scores += '}', levels += '}', keys += '}';
    const std::string seen = std::to_string(now());
    // Taken only once the arrays are built, so that a large batch does not occupy a connection
    // while it is being formatted.
    const auto db = pool_.take();
    // The rows are updated (and so locked) in the order of the arrays, ids ascending as every batch
    // sends them, so that batches of several instances that share players wait for each other
    // instead of deadlocking. (The plan walks the arrays and finds each row by its key.)
    const PgResult result = db->run(
        "UPDATE players AS p SET total_score = v.score, level_reached = v.level, last_seen = $5 "
        "FROM unnest($1::bigint[], $2::bigint[], $3::integer[], $4::text[]) AS v (id, score, level, key) "
        "WHERE p.id = v.id AND p.key_hash = decode(v.key, 'hex') RETURNING p.id",
        {PgValue::text(ids), PgValue::text(scores), PgValue::text(levels), PgValue::text(keys),
         PgValue::text(seen)});
    // RETURNING lists just the rows that changed. An id missing from it, because the player is
    // unknown or the key did not match, leaves its entry false.
    std::vector<bool> applied(updates.size(), false);
    for (int row = 0; row < result.rows(); ++row) {
        const PlayerId id = result.integer(row, 0);
        // Compares each returned id with every update, so the work grows with the square of the
        // batch: 100 applied updates take 10,000 comparisons.
        for (std::size_t i = 0; i < updates.size(); ++i) {
            if (updates[i].id == id) applied[i] = true;
        }
    }
    return applied;
}

// Counts the players with a strictly higher score and adds 1, so equal scores share a rank: 50,
// 40, 40, 30 rank as 1, 2, 2, 4. An unknown id yields no row and so no rank.
std::optional<std::uint64_t> PostgresPlayerStore::rankOf(PlayerId id) {
    const auto db = pool_.take();
    const std::string idText = std::to_string(id);
    const PgResult result = db->run(
        "SELECT 1 + (SELECT count(*) FROM players AS other WHERE other.total_score > p.total_score) "
        "FROM players AS p WHERE p.id = $1",
        {PgValue::text(idText)});
    if (result.rows() == 0) return std::nullopt;
    return static_cast<std::uint64_t>(result.integer(0, 0));
}

// The whole result is fetched before the first visit, and the connection stays borrowed until the
// last one. The query has no ORDER BY, so visitors must not count on an order.
void PostgresPlayerStore::forEachScore(const std::function<void(PlayerId, Score)>& visit) {
    const auto db = pool_.take();
    const PgResult result = db->run("SELECT id, total_score FROM players");
    for (int row = 0; row < result.rows(); ++row) visit(result.integer(row, 0), result.integer(row, 1));
}

std::vector<ListedPlayer> PostgresPlayerStore::topPlayers(std::size_t limit) {
    const auto db = pool_.take();
    const std::string limitText = std::to_string(limit);
    // Equal scores are ordered by id, which makes the list repeatable; the order is that of the
    // index players_by_score.
    const PgResult result = db->run(
        "SELECT id, name, country, age, gender, total_score FROM players ORDER BY total_score DESC, id ASC "
        "LIMIT $1",
        {PgValue::text(limitText)});
    std::vector<ListedPlayer> players;
    // Sized by the rows that came back, not by the limit, which may be far larger than the table.
    players.reserve(static_cast<std::size_t>(result.rows()));
    for (int row = 0; row < result.rows(); ++row) {
        players.push_back({result.integer(row, 0),
                           {std::string(result.text(row, 1)), std::string(result.text(row, 2)),
                            static_cast<int>(result.integer(row, 3)), std::string(result.text(row, 4))},
                           result.integer(row, 5)});
    }
    return players;
}

std::size_t PostgresPlayerStore::playerCount() {
    const auto db = pool_.take();
    return static_cast<std::size_t>(db->run("SELECT count(*) FROM players").integer(0, 0));
}

// Loads many players through COPY, all or none. last_seen is not among the columns, so its
// default, the current time, applies.
void PostgresPlayerStore::insertPlayers(const std::vector<SeedPlayer>& players) {
    const auto db = pool_.take();
    std::vector<std::string> rows;
    rows.reserve(players.size());
    for (const SeedPlayer& player : players) {
        const std::string_view key(reinterpret_cast<const char*>(player.keyHash.bytes.data()),
                                   player.keyHash.bytes.size());
        // One tab-separated line per player; the fields must stay in the order of the column list
        // given to COPY below. Numbers consist of digits and a sign, so they go in as they are.
        rows.push_back(copyField(player.profile.name) + '\t' + copyField(player.profile.country) + '\t' +
                       std::to_string(player.profile.age) + '\t' + copyField(player.profile.gender) + '\t' +
                       byteaHex(key) + '\t' + std::to_string(player.totalScore) + '\t' +
                       std::to_string(player.levelReached) + '\n');
    }
    db->execute("BEGIN");
    try {
        db->copyIn(
            "COPY players (name, country, age, gender, key_hash, total_score, level_reached) FROM STDIN",
            rows);
        db->execute("COMMIT");
    } catch (...) {
        // Ends the transaction so that the connection is not handed on in the middle of it; a
        // failure here must not hide the first error.
        try {
            db->execute("ROLLBACK");
        } catch (const StorageError&) {}
        throw;
    }
}

// An unknown id matches no row and passes silently.
void PostgresPlayerStore::markSeen(PlayerId id) {
    const auto db = pool_.take();
    const std::string idText = std::to_string(id);
    const std::string seen = std::to_string(now());
    db->run("UPDATE players SET last_seen = $2 WHERE id = $1", {PgValue::text(idText), PgValue::text(seen)});
}

// The photos go with their players in the same statement (their rows refer to the player's), and
// the quota gets their bytes back.
Deletion PostgresPlayerStore::deletePlayer(PlayerId id, const KeyHash& keyHash) {
    const auto db = pool_.take();
    const std::string idText = std::to_string(id);
    // FOR UPDATE holds the player's row from the key check to the deletion. The parts that change
    // data run even though the last SELECT does not read them, and the foreign key is checked at
    // the end of the statement, when photo and player are both gone. The EXISTS leaves the shared
    // usage row unlocked when there is no photo.
    const PgResult result = db->run(
        "WITH target AS (SELECT id, key_hash = $2 AS mine FROM players WHERE id = $1 FOR UPDATE), "
        "photo AS (DELETE FROM photos WHERE id IN (SELECT id FROM target WHERE mine) "
        "          RETURNING octet_length(jpeg) AS size), "
        "usage AS (UPDATE photo_usage SET bytes = bytes - (SELECT coalesce(sum(size), 0) FROM photo) "
        "          WHERE EXISTS (SELECT 1 FROM photo)), "
        "gone AS (DELETE FROM players WHERE id IN (SELECT id FROM target WHERE mine)) "
        "SELECT CASE WHEN mine THEN 1 ELSE 0 END FROM target",
        {PgValue::text(idText), keyValue(keyHash)});
    // No row means that the id is unknown; otherwise the one row says whether the key matched, and
    // with 0 nothing was deleted.
    if (result.rows() == 0) return Deletion::absent;
    return result.integer(0, 0) == 1 ? Deletion::deleted : Deletion::refused;
}

// Deletes at most limit players last seen strictly before the cutoff, lowest ids first, and
// returns their ids in ascending order. A result shorter than the limit does not prove that none
// are left, since locked rows are passed over.
std::vector<PlayerId> PostgresPlayerStore::forgetPlayersSeenBefore(WallSeconds cutoff, std::size_t limit) {
    const auto db = pool_.take();
    const std::string cutoffText = std::to_string(cutoff);
    const std::string limitText = std::to_string(limit);
    // SKIP LOCKED: a player being written right now has just been seen.
    const PgResult result = db->run(
        "WITH old AS (SELECT id FROM players WHERE last_seen < $1 ORDER BY id LIMIT $2 FOR UPDATE SKIP "
        "LOCKED), "
        "photo AS (DELETE FROM photos WHERE id IN (SELECT id FROM old) RETURNING octet_length(jpeg) AS "
        "size), "
        "usage AS (UPDATE photo_usage SET bytes = bytes - (SELECT coalesce(sum(size), 0) FROM photo) "
        "          WHERE EXISTS (SELECT 1 FROM photo)), "
        "gone AS (DELETE FROM players WHERE id IN (SELECT id FROM old) RETURNING id) "
        "SELECT id FROM gone ORDER BY id",
        {PgValue::text(cutoffText), PgValue::text(limitText)});
    std::vector<PlayerId> ids;
    for (int row = 0; row < result.rows(); ++row) ids.push_back(result.integer(row, 0));
    return ids;
}

}  // namespace rankd
