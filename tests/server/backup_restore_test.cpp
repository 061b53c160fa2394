// Backups as server/README.md gives them, restored into a fresh service: the same ranking list, the
// same ranks, the same photos. And the copy of the SQLite file taken before its schema changes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/temp_dir.h"
#include "support/test_jpeg.h"
#include "support/throwaway_servers.h"

namespace rankd::test {
namespace {

namespace fs = std::filesystem;

// Runs a shell command line as an operator would type it; its exit code.
int shell(const std::string& line) {
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Board {
    std::string list;
    std::vector<std::string> ranks;
    std::string photo;
};

// Four players with scores, the first with a photo; returns them with their ids.
std::vector<TestPlayer> fill(RankdClient& client) {
    std::vector<TestPlayer> players;
    for (std::uint64_t n = 1; n <= 4; ++n) {
        TestPlayer p;
        p.name = "Kid" + std::to_string(n);
        p.key = testKey(n);
        client.registerOk(p);
        EXPECT_EQ(client.submitScore(p, static_cast<std::int64_t>((n * 37) % 5) * 100).status, 200);
        players.push_back(p);
    }
    EXPECT_EQ(client.uploadPhoto(players[0], greyJpeg(16, 16)).status, 200);
    return players;
}

Board boardOf(RankdClient& client, const std::vector<TestPlayer>& players) {
    Board board{client.rankingAll().body, {}, client.downloadPhoto(players[0]).body};
    for (const TestPlayer& p : players) board.ranks.push_back(client.rank(p.id).body);
    return board;
}

void expectSame(const Board& restored, const Board& original) {
    EXPECT_EQ(restored.list, original.list);
    EXPECT_EQ(restored.ranks, original.ranks);
    EXPECT_EQ(restored.photo, original.photo);
    EXPECT_FALSE(original.photo.empty());
}

TEST(BackupRestoreTest, SqliteBackedUpWhileServingAndRestoredIntoAFreshFolder) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path backup = dir.path() / "backup";
    RankdProcess original(data);
    RankdClient client(original.port());
    const auto players = fill(client);
    const Board before = boardOf(client, players);

    // As the README gives it, while the service runs.
    fs::create_directories(backup);
    ASSERT_EQ(shell("sqlite3 " + (data / "rankd.sqlite").string() + " \".backup '" +
                    (backup / "rankd.sqlite").string() + "'\""),
              0);
    ASSERT_EQ(shell("cp -a " + (data / "photos").string() + " " + backup.string() + "/"), 0);
    ASSERT_EQ(client.submitScore(players[3], 99'999).status, 200) << "after the backup: not in it";

    const fs::path fresh = dir.path() / "restored";
    fs::create_directories(fresh);
    ASSERT_EQ(shell("cp -a " + (backup / "rankd.sqlite").string() + " " + (backup / "photos").string() + " " +
                    fresh.string() + "/"),
              0);
    RankdProcess restored(fresh);
    RankdClient again(restored.port());
    expectSame(boardOf(again, players), before);
}

TEST(BackupRestoreTest, PostgresDumpedWhileServingAndRestoredIntoAFreshDatabaseAndRedis) {
    if (const std::string missing = throwawayServersMissing(); !missing.empty()) GTEST_SKIP() << missing;
    TempDir dir;
    PostgresServer postgres;
    const std::string url = postgres.createDatabase("rankd");
    Board before;
    std::vector<TestPlayer> players;
    const fs::path dump = dir.path() / "rankd.dump";
    {
        RedisServer redis;
        RankdProcess original(dir.path() / "a", {"--storage", url, "--ranking", redis.url()}, false);
        RankdClient client(original.port());
        players = fill(client);
        before = boardOf(client, players);
        ASSERT_EQ(shell("pg_dump --format=custom --file=" + dump.string() + " '" + url + "'"), 0);
    }
    // A new database (on a new machine: the same, after creating the role and the database), and a
    // new, empty Redis: the instance rebuilds the ranking from PostgreSQL.
    const std::string restoredUrl = postgres.createDatabase("restored");
    ASSERT_EQ(shell("pg_restore --no-owner --dbname='" + restoredUrl + "' " + dump.string()), 0);
    RedisServer redis;
    RankdProcess restored(dir.path() / "b", {"--storage", restoredUrl, "--ranking", redis.url()}, false);
    RankdClient again(restored.port());
    expectSame(boardOf(again, players), before);
}

// A file at schema version 2 (before players were seen), with one player in it.
void writeVersionTwoFile(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql = R"sql(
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
        CREATE INDEX players_by_score ON players (total_score DESC, id);
        INSERT INTO players (key_hash, name, country, age, gender, total_score)
            VALUES (zeroblob(32), 'Old', 'TW', 7, 'F', 500);
        PRAGMA user_version = 2;
    )sql";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int versionOf(const fs::path& file, int& players) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int version = -1;
    sqlite3_exec(
        db, "PRAGMA user_version",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &version, nullptr);
    sqlite3_exec(
        db, "SELECT count(*) FROM players",
        [](void* out, int, char** values, char**) {
            *static_cast<int*>(out) = std::atoi(values[0]);
            return 0;
        },
        &players, nullptr);
    sqlite3_close(db);
    return version;
}

TEST(BackupRestoreTest, AnOlderSqliteFileIsCopiedBeforeItsSchemaChanges) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    fs::create_directories(data);
    writeVersionTwoFile(data / "rankd.sqlite");
    {
        RankdProcess server(data);
        RankdClient client(server.port());
        EXPECT_EQ(client.rank(1).body, "1");
        server.stop();
        EXPECT_NE(server.log().find("rankd.sqlite.before-v3 before its schema goes from version 2 to 3"),
                  std::string::npos)
            << server.log();
    }
    int players = 0;
    EXPECT_EQ(versionOf(data / "rankd.sqlite.before-v3", players), 2) << "the copy is the file as it was";
    EXPECT_EQ(players, 1);
    EXPECT_EQ(versionOf(data / "rankd.sqlite", players), 3);
    EXPECT_FALSE(fs::exists(data / "rankd.sqlite.before-v3.partial"));

    // Started again on the current schema: nothing more is copied.
    const auto copied = fs::last_write_time(data / "rankd.sqlite.before-v3");
    RankdProcess again(data);
    EXPECT_EQ(fs::last_write_time(data / "rankd.sqlite.before-v3"), copied);
}

}  // namespace
}  // namespace rankd::test
