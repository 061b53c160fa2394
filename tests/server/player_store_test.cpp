// Storage behaviour every PlayerStore implementation must show: the SQLite store and the PostgreSQL
// store (on a throwaway server) run the same tests.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "storage/player_store.h"
#include "storage/postgres_player_store.h"
#include "storage/sqlite_player_store.h"
#include "support/rankd_client.h"
#include "support/temp_dir.h"
#include "support/throwaway_servers.h"

namespace rankd {
namespace {

// One storage backend to run the suite against. The name also decides whether servers are needed
// and ends up in the test names. Opening the same folder twice must reach the same data.
struct StoreKind {
    const char* name;
    // Opens the store kept in `folder`, creating it the first time.
    std::function<std::unique_ptr<PlayerStore>(const std::filesystem::path& folder)> open;
};

// Tests tell players apart by n, so different numbers must give different hashes. The result is
// dereferenced directly, which needs testKey to produce a key that hashPlayerKey accepts.
KeyHash keyHash(std::uint64_t n) { return *hashPlayerKey(test::testKey(n)); }

PlayerProfile profile(std::string name, std::string country = "TW", int age = 7, std::string gender = "F") {
    return {std::move(name), std::move(country), age, std::move(gender)};
}

// GoogleTest builds a new fixture for each test, so each starts with its own folder and an empty
// store. Calling open() again within one test reopens what that test has written.
class PlayerStoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        // Just the PostgreSQL runs depend on installed servers. Skipping in SetUp keeps the test
        // body from running, so open() is not reached.
        if (std::string(GetParam().name) == "postgres" && !test::throwawayServersMissing().empty()) {
            GTEST_SKIP() << test::throwawayServersMissing();
        }
    }
    std::unique_ptr<PlayerStore> open() { return GetParam().open(dir_.path()); }
    test::TempDir dir_;
};

TEST_P(PlayerStoreTest, RegistersPlayersWithNewIdsAndRepeatsTheIdForAKnownKey) {
    auto store = open();
    const Registration first = store->registerPlayer(profile("Mia"), keyHash(1));
    const Registration second = store->registerPlayer(profile("Leo"), keyHash(2));
    EXPECT_TRUE(first.created);
    EXPECT_TRUE(second.created);
    EXPECT_GT(first.id, 0);
    EXPECT_GT(second.id, first.id);

    // A known key decides the outcome: the stored id comes back and the new profile is ignored.
    // Both players still have score 0, so the list falls back to registration order, with Mia in
    // front and Leo last.
    const Registration again = store->registerPlayer(profile("Someone else"), keyHash(1));
    EXPECT_FALSE(again.created);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(store->playerCount(), 2u);
    EXPECT_EQ(store->topPlayers(10).back().profile.name, "Leo");
    EXPECT_EQ(store->topPlayers(10).front().profile, profile("Mia"));
}

TEST_P(PlayerStoreTest, KeepsOnlyTheKeyHashItWasGiven) {
    auto store = open();
    const PlayerId id = store->registerPlayer(profile("Mia"), keyHash(1)).id;
    // Stops the test here if no hash is found, because the next lines dereference the result.
    ASSERT_TRUE(store->keyHashOf(id));
    EXPECT_TRUE(sameKeyHash(*store->keyHashOf(id), keyHash(1)));
    EXPECT_FALSE(sameKeyHash(*store->keyHashOf(id), keyHash(2)));
    EXPECT_FALSE(store->keyHashOf(id + 1));
}

TEST_P(PlayerStoreTest, UpdatesOnlyPlayersThatExist) {
    auto store = open();
    const PlayerId id = store->registerPlayer(profile("Mia"), keyHash(1)).id;
    EXPECT_TRUE(store->updateProfile(id, profile("小明", "HK", 9, "M")));
    EXPECT_TRUE(store->updateScore(id, 1200, 4));
    // With one player registered, id + 1 belongs to nobody. The list below must still hold one
    // row, so a failed update may not create a player.
    EXPECT_FALSE(store->updateProfile(id + 1, profile("Nobody")));
    EXPECT_FALSE(store->updateScore(id + 1, 5, 1));
    const auto top = store->topPlayers(10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].profile, profile("小明", "HK", 9, "M"));
    EXPECT_EQ(top[0].totalScore, 1200);
}

TEST_P(PlayerStoreTest, AppliesEachScoreOfABatchOnlyWithItsPlayersKey) {
    auto store = open();
    const PlayerId mia = store->registerPlayer(profile("Mia"), keyHash(1)).id;
    const PlayerId leo = store->registerPlayer(profile("Leo"), keyHash(2)).id;
    const PlayerId ada = store->registerPlayer(profile("Ada"), keyHash(3)).id;
    struct Case {
        ScoreUpdate update;
        bool applied;
    };
    // Results match the updates by position. The two refused entries stand between two good ones,
    // which shows that a refusal neither stops the batch nor undoes the rest.
    const std::vector<Case> cases = {
        {{mia, keyHash(1), 300, 4}, true},
        {{leo, keyHash(1), 900, 9}, false},     // Mia's key on Leo
        {{ada + 1, keyHash(3), 50, 2}, false},  // nobody
        {{ada, keyHash(3), 120, 2}, true},
    };
    std::vector<ScoreUpdate> updates;
    for (const Case& c : cases) updates.push_back(c.update);
    const std::vector<bool> applied = store->updateScoresWithKey(updates);
    ASSERT_EQ(applied.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(applied[i], cases[i].applied) << "case " << i;

    std::map<PlayerId, Score> scores;
    store->forEachScore([&](PlayerId id, Score score) { scores[id] = score; });
    // Leo keeps 0 because Mia's key does not fit him, and the unknown id has gained no entry.
    EXPECT_EQ(scores, (std::map<PlayerId, Score>{{mia, 300}, {leo, 0}, {ada, 120}}));
    EXPECT_TRUE(store->updateScoreWithKey(leo, keyHash(2), 10, 1));
    EXPECT_FALSE(store->updateScoreWithKey(leo, keyHash(3), 20, 1));
    // Leo's 10 lies below 300 and 120, so two higher scores make him third.
    EXPECT_EQ(store->rankOf(leo), 3u);
}

TEST_P(PlayerStoreTest, ListsTheBestFirstAndEarlierRegistrationFirstAmongEquals) {
    auto store = open();
    std::map<std::string, PlayerId> ids;
    const std::vector<std::pair<std::string, Score>> players = {
        {"a", 50}, {"b", 70}, {"c", 50}, {"d", 0}, {"e", 70}};
    std::uint64_t n = 0;
    for (const auto& [name, score] : players) {
        ids[name] = store->registerPlayer(profile(name), keyHash(++n)).id;
        store->updateScore(ids[name], score, 1);
    }
    std::vector<std::string> order;
    // Asking for 4 of the 5 players cuts off "d". The two with 70 come first, "b" before "e", then
    // "a" before "c" with 50.
    for (const auto& player : store->topPlayers(4)) order.push_back(player.profile.name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "e", "a", "c"}));

    // Unlike the list, forEachScore has no limit and must also report players whose score is 0.
    std::map<PlayerId, Score> scores;
    store->forEachScore([&](PlayerId id, Score score) { scores[id] = score; });
    EXPECT_EQ(scores.size(), players.size());
    EXPECT_EQ(scores[ids["e"]], 70);
    EXPECT_EQ(scores[ids["d"]], 0);
}

TEST_P(PlayerStoreTest, RanksByTheNumberOfHigherScoresWithEqualScoresSharingARank) {
    auto store = open();
    const std::vector<Score> scores = {50, 70, 50, 0, 70, 1'000'000'000};
    std::vector<PlayerId> ids;
    std::uint64_t n = 0;
    for (const Score score : scores) {
        ids.push_back(store->registerPlayer(profile("p"), keyHash(++n)).id);
        store->updateScore(ids.back(), score, 1);
    }
    // A rank is one more than the number of strictly higher scores. For 50 these are 70, 70 and
    // 1'000'000'000, giving 4; the 0 has five above it, giving 6. Ranks 3 and 5 stay unused
    // because of the ties.
    const std::vector<std::uint64_t> ranks = {4, 2, 4, 6, 2, 1};
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(store->rankOf(ids[i]), ranks[i]) << "score " << scores[i];
    EXPECT_FALSE(store->rankOf(ids.back() + 1));
}

TEST_P(PlayerStoreTest, InsertsInBulkAndKeepsEverythingAcrossReopening) {
    {
        // The inner block destroys this store before the next one opens, so the later checks read
        // what was really stored and not something kept in memory.
        auto store = open();
        store->registerPlayer(profile("Mia"), keyHash(1));
        std::vector<SeedPlayer> seeds;
        // Keys 100 to 1099 stay clear of Mia's key 1, and the scores run from 0 to 999, so "p999"
        // must come out on top.
        for (int i = 0; i < 1000; ++i)
            seeds.push_back({profile("p" + std::to_string(i)), keyHash(100 + i), i, 2});
        store->insertPlayers(seeds);
    }
    auto store = open();
    EXPECT_EQ(store->playerCount(), 1001u);
    const auto top = store->topPlayers(1);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].profile.name, "p999");
    EXPECT_EQ(top[0].totalScore, 999);
    // Key 100 came in with the bulk insert as "p0", and registering must recognise it like a key
    // from registerPlayer.
    EXPECT_FALSE(store->registerPlayer(profile("x"), keyHash(100)).created);
}

TEST_P(PlayerStoreTest, DeletesAPlayerOnlyWithTheirKeyAndThenKnowsThemNoMore) {
    auto store = open();
    const PlayerId mia = store->registerPlayer(profile("Mia"), keyHash(1)).id;
    const PlayerId leo = store->registerPlayer(profile("Leo"), keyHash(2)).id;
    store->updateScore(mia, 500, 3);
    store->updateScore(leo, 100, 2);

    // A wrong key for an existing player gives refused, while a missing player gives absent
    // whatever the key. That is why the same call with the right key changes from deleted to
    // absent when repeated.
    EXPECT_EQ(store->deletePlayer(mia, keyHash(2)), Deletion::refused);
    EXPECT_EQ(store->playerCount(), 2u) << "a refused deletion changes nothing";
    EXPECT_EQ(store->deletePlayer(mia, keyHash(1)), Deletion::deleted);
    EXPECT_EQ(store->deletePlayer(mia, keyHash(1)), Deletion::absent);
    EXPECT_EQ(store->deletePlayer(leo + 100, keyHash(3)), Deletion::absent);

    EXPECT_FALSE(store->keyHashOf(mia));
    EXPECT_FALSE(store->rankOf(mia));
    // Leo was second behind Mia's 500 and moves up once she is gone.
    EXPECT_EQ(store->rankOf(leo), 1u);
    // Even the right key must not bring a deleted player back through a score update.
    EXPECT_FALSE(store->updateScoreWithKey(mia, keyHash(1), 900, 4));
    ASSERT_EQ(store->topPlayers(10).size(), 1u);
    EXPECT_EQ(store->topPlayers(10)[0].profile.name, "Leo");
    std::map<PlayerId, Score> scores;
    store->forEachScore([&](PlayerId id, Score score) { scores[id] = score; });
    EXPECT_EQ(scores, (std::map<PlayerId, Score>{{leo, 100}}));

    const Registration again = store->registerPlayer(profile("Mia"), keyHash(1));
    EXPECT_TRUE(again.created) << "the key is free again: a new player, not the old one back";
    // The old id is not handed out again, so an id still held somewhere cannot come to mean
    // another player.
    EXPECT_NE(again.id, mia);
}

// Each kind of request with a player's key counts as a sighting; the sweep removes only players whose
// last sighting lies before the cutoff, in batches of at most the given size.
TEST_P(PlayerStoreTest, ForgetsOnlyPlayersLastSeenBeforeTheCutoff) {
    auto store = open();
    WallSeconds now = 1'000'000;
    // The lambda captures now by reference, so assigning to now moves the store's time. It is set
    // before the first registration so that the eight players below are all first seen at
    // 1'000'000.
    store->setClock([&now] { return now; });
    const PlayerId registered = store->registerPlayer(profile("a"), keyHash(1)).id;
    const PlayerId profiled = store->registerPlayer(profile("b"), keyHash(2)).id;
    const PlayerId scored = store->registerPlayer(profile("c"), keyHash(3)).id;
    const PlayerId batched = store->registerPlayer(profile("d"), keyHash(4)).id;
    const PlayerId photographed = store->registerPlayer(profile("e"), keyHash(5)).id;
    const PlayerId reregistered = store->registerPlayer(profile("f"), keyHash(6)).id;
    const PlayerId gone1 = store->registerPlayer(profile("g"), keyHash(7)).id;
    const PlayerId gone2 = store->registerPlayer(profile("h"), keyHash(8)).id;

    // Five of the eight players are seen again at this time, each through a different call:
    // profile update, single score, batch score, markSeen and repeated registration. The other
    // three keep 1'000'000.
    now = 2'000'000;
    EXPECT_TRUE(store->updateProfile(profiled, profile("b2")));
    EXPECT_TRUE(store->updateScoreWithKey(scored, keyHash(3), 10, 2));
    EXPECT_EQ(store->updateScoresWithKey({{batched, keyHash(4), 20, 2}}), std::vector<bool>{true});
    store->markSeen(photographed);
    EXPECT_FALSE(store->registerPlayer(profile("f"), keyHash(6)).created);

    now = 3'000'000;
    const PlayerId fresh = store->registerPlayer(profile("i"), keyHash(9)).id;
    EXPECT_EQ(store->forgetPlayersSeenBefore(1'000'000, 10), std::vector<PlayerId>{})
        << "seen exactly at the cutoff is not before it";
    // Three players lie before the cutoff, so batches of 2 return two, then one, then none. The
    // ids are expected in ascending order, and an empty batch means that nothing is left to
    // remove.
    const std::vector<PlayerId> first = store->forgetPlayersSeenBefore(1'500'000, 2);
    const std::vector<PlayerId> rest = store->forgetPlayersSeenBefore(1'500'000, 2);
    EXPECT_EQ(first, (std::vector<PlayerId>{registered, gone1}));
    EXPECT_EQ(rest, (std::vector<PlayerId>{gone2}));
    EXPECT_EQ(store->forgetPlayersSeenBefore(1'500'000, 2), std::vector<PlayerId>{});

    std::vector<PlayerId> left;
    store->forEachScore([&](PlayerId id, Score) { left.push_back(id); });
    // Sorting makes the check independent of the order in which forEachScore visits players; the
    // expected ids ascend because they were registered in that order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<PlayerId>{profiled, scored, batched, photographed, reregistered, fresh}));
    // This cutoff takes the five seen at 2'000'000 and leaves the one registered at 3'000'000.
    EXPECT_EQ(store->forgetPlayersSeenBefore(2'500'000, 100).size(), 5u);
    EXPECT_EQ(store->playerCount(), 1u);
}

// One server for the test process; one database per test folder, made the first time it is opened.
std::unique_ptr<PlayerStore> openPostgres(const std::filesystem::path& folder) {
    // Being a local static, the server starts on the first call, so a run in which the PostgreSQL
    // tests are skipped does not start it.
    static test::PostgresServer server;
    static std::map<std::string, std::string> urls;
    // The folder name becomes the database name, with letters in lower case and other characters
    // except digits turned into underscores: "Run-A7" gives "run_a7".
    std::string name = folder.filename().string();
    for (char& c : name)
        c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    // A second open of the same folder finds its URL here and connects to the same database, which
    // the reopening test depends on.
    if (!urls.contains(name)) urls[name] = server.createDatabase(name);
    return std::make_unique<PostgresPlayerStore>(urls[name]);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayerStoreTest,
                         testing::Values(StoreKind{"sqlite",
                                                   [](const std::filesystem::path& folder) {
                                                       return std::make_unique<SqlitePlayerStore>(folder /
                                                                                                  "p.sqlite");
                                                   }},
                                         StoreKind{"postgres", openPostgres}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs SQL on a database file outside the store.
void runSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Closes the database on the way out, also when the assertion below returns early.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// A file as the first release wrote it: no index, no time of last sighting.
TEST(SqliteSchemaTest, BringsAnOlderFileUpToDateAndKeepsItsPlayers) {
    test::TempDir dir;
    const auto file = dir.path() / "p.sqlite";
    // user_version is the schema number the store goes by when it opens a file; 1 makes it treat
    // this table as an old one.
    runSql(file,
           "CREATE TABLE players (id INTEGER PRIMARY KEY AUTOINCREMENT, key_hash BLOB NOT NULL UNIQUE "
           "CHECK (length(key_hash) = 32), name TEXT NOT NULL, country TEXT NOT NULL, age INTEGER NOT NULL, "
           "gender TEXT NOT NULL, total_score INTEGER NOT NULL DEFAULT 0, level_reached INTEGER NOT NULL "
           "DEFAULT 1) STRICT;"
           "INSERT INTO players (key_hash, name, country, age, gender, total_score) "
           "VALUES (zeroblob(32), 'Mia', 'TW', 7, 'F', 40);"
           "PRAGMA user_version = 1;");
    // Taken before the store opens, so the time stamped during the upgrade cannot be earlier. A
    // cutoff of before - 1 therefore finds nobody, while one second past the present must find the
    // player.
    const WallSeconds before = systemWallSeconds();
    SqlitePlayerStore store(file);
    EXPECT_EQ(store.playerCount(), 1u);
    EXPECT_EQ(store.rankOf(1), 1u);
    // INDEXED BY makes SQLite reject the statement if that index does not exist, so running it
    // without error is the check.
    runSql(file, "SELECT 1 FROM players INDEXED BY players_by_score");  // the index is there
    EXPECT_TRUE(store.forgetPlayersSeenBefore(before - 1, 10).empty())
        << "a player from before counts as seen when the file was brought up to date";
    EXPECT_EQ(store.forgetPlayersSeenBefore(systemWallSeconds() + 1, 10), std::vector<PlayerId>{1});
}

TEST(SqliteSchemaTest, RefusesAFileFromANewerProgram) {
    test::TempDir dir;
    const auto file = dir.path() / "p.sqlite";
    { SqlitePlayerStore store(file); }
    // The block above has created a file with the current schema and closed it. Raising the number
    // by one makes it look newer than this program knows.
    runSql(file, ("PRAGMA user_version = " + std::to_string(SqlitePlayerStore::schemaVersion() + 1)).c_str());
    // The braces matter: with parentheses the statement would declare a variable called file
    // instead of opening the database.
    EXPECT_THROW(SqlitePlayerStore{file}, StorageError);
}

TEST(SqliteSchemaTest, RefusesAFileThatIsNotADatabase) {
    test::TempDir dir;
    const auto file = dir.path() / "p.sqlite";
    { std::ofstream(file) << std::string(4096, 'x'); }
    // The file needs content for this test, as SQLite takes an empty file for a new database.
    EXPECT_THROW(SqlitePlayerStore{file}, StorageError);
}

}  // namespace
}  // namespace rankd
