// Several instances over one PostgreSQL and one Redis, all real and started by the test: what one
// instance writes the others read, killing one loses no acknowledged write, and a Redis that comes
// back empty under load gives the right ranks again.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/test_jpeg.h"
#include "support/throwaway_servers.h"

namespace rankd::test {
namespace {

using namespace std::chrono_literals;

class ScaleOutTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = throwawayServersMissing(); !missing.empty()) GTEST_SKIP() << missing;
        postgres_ = std::make_unique<PostgresServer>();
        url_ = postgres_->createDatabase("rankd");
        redis_ = std::make_unique<RedisServer>();
    }

    std::unique_ptr<RankdProcess> instance(const std::string& name, std::vector<std::string> more = {}) {
        std::vector<std::string> args{
            "--storage",          url_, "--ranking", redis_->url(), "--registrations-per-hour", "0",
            "--uploads-per-hour", "0"};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<RankdProcess>(dir_.path() / name, args, false);
    }

    // Waits for the ranking set to be complete in Redis (an instance rebuilds it in the background).
    bool rankingReady(std::chrono::seconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (std::chrono::steady_clock::now() < deadline) {
            if (redis_->command({"EXISTS", "wordlark:ranking:ready"}) == "1") return true;
            std::this_thread::sleep_for(20ms);  // polling a real server's background work
        }
        return false;
    }

    TempDir dir_;
    std::unique_ptr<PostgresServer> postgres_;
    std::string url_;
    std::unique_ptr<RedisServer> redis_;
};

// Player id -> total score, as PostgreSQL holds them.
std::map<std::int64_t, std::int64_t> storedScores(const std::string& url) {
    std::map<std::int64_t, std::int64_t> scores;
    const std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(url.c_str()), PQfinish);
    const std::unique_ptr<PGresult, void (*)(PGresult*)> rows(
        PQexec(db.get(), "SELECT id, total_score FROM players"), PQclear);
    for (int row = 0; row < PQntuples(rows.get()); ++row) {
        scores[std::stoll(PQgetvalue(rows.get(), row, 0))] = std::stoll(PQgetvalue(rows.get(), row, 1));
    }
    return scores;
}

// 1 + the players with a higher score than `score`.
std::string rankIn(const std::map<std::int64_t, std::int64_t>& scores, std::int64_t score) {
    std::uint64_t higher = 0;
    for (const auto& [id, other] : scores) higher += other > score ? 1 : 0;
    return std::to_string(higher + 1);
}

TestPlayer player(std::uint64_t n, std::string name) {
    TestPlayer p;
    p.name = std::move(name);
    p.key = testKey(n);
    return p;
}

using Db = std::unique_ptr<PGconn, void (*)(PGconn*)>;
using Rows = std::unique_ptr<PGresult, void (*)(PGresult*)>;

Db connectTo(const std::string& url) { return Db(PQconnectdb(url.c_str()), PQfinish); }

// The first value of the first row of `sql`, or "" when there is none.
std::string valueOf(PGconn* db, const std::string& sql) {
    const Rows rows(PQexec(db, sql.c_str()), PQclear);
    return PQntuples(rows.get()) > 0 ? PQgetvalue(rows.get(), 0, 0) : "";
}

// Registers `count` players through `client` with scores from `scoreOf(i)`; returns them.
std::vector<TestPlayer> playersWithScores(RankdClient& client, int count, std::uint64_t firstKey,
                                          const std::function<std::int64_t(int)>& scoreOf) {
    std::vector<TestPlayer> players;
    for (int i = 0; i < count; ++i) {
        TestPlayer p = player(firstKey + static_cast<std::uint64_t>(i), "p" + std::to_string(i));
        client.registerOk(p);
        EXPECT_EQ(client.submitScore(p, scoreOf(i)).status, 200);
        players.push_back(p);
    }
    return players;
}

TEST_F(ScaleOutTest, AWriteThroughOneInstanceIsReadThroughAnother) {
    const auto a = instance("a");
    const auto b = instance("b");
    RankdClient viaA(a->port());
    RankdClient viaB(b->port());
    TestPlayer mia = player(1, "Mia");
    TestPlayer leo = player(2, "Leo");
    viaA.registerOk(mia);
    viaB.registerOk(leo);
    EXPECT_EQ(viaB.registerPlayer(mia).body, std::to_string(mia.id))
        << "the key names the same player everywhere";
    ASSERT_EQ(viaA.submitScore(mia, 500).status, 200);
    ASSERT_EQ(viaB.submitScore(leo, 200).status, 200);
    EXPECT_EQ(viaB.rank(mia.id).body, "1");
    EXPECT_EQ(viaA.rank(leo.id).body, "2");

    leo.name = "Leo the Great";
    ASSERT_EQ(viaA.updateProfile(leo).status, 200);
    const auto list = nlohmann::json::parse(viaB.rankingAll().body);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["playername"], "Mia");
    EXPECT_EQ(list[1]["playername"], "Leo the Great");

    const std::string jpeg = greyJpeg(24, 24);
    ASSERT_EQ(viaB.uploadPhoto(mia, jpeg).status, 200);
    EXPECT_EQ(viaA.downloadPhoto(mia).body, jpeg);
    EXPECT_EQ(viaA.downloadPhoto(leo).status, 404);
}

struct Acknowledged {
    std::mutex mutex;
    std::map<std::int64_t, std::pair<TestPlayer, std::int64_t>> scores;  // id -> player, acknowledged score
    std::map<std::int64_t, std::string> photos;
    std::atomic<std::size_t> writes{0};
};

// Registers players and writes scores (every 5th also a photo) until the instance stops answering.
void writeUntilGone(int port, std::uint64_t first, int players, Acknowledged& acknowledged) {
    RankdClient client(port);
    for (int i = 0; i < players; ++i) {
        TestPlayer p = player(first + i, "w" + std::to_string(first + i));
        const Answer registration = client.registerPlayer(p);
        if (registration.status != 200) return;
        p.id = std::stoll(registration.body);
        const std::int64_t score = 10 + static_cast<std::int64_t>(first) + i;
        if (client.submitScore(p, score).status != 200) return;
        {
            const std::lock_guard lock(acknowledged.mutex);
            acknowledged.scores[p.id] = {p, score};
        }
        ++acknowledged.writes;
        if (i % 5 == 0) {
            const std::string jpeg = greyJpeg(static_cast<std::uint16_t>(8 + i), 8);
            if (client.uploadPhoto(p, jpeg).status != 200) return;
            const std::lock_guard lock(acknowledged.mutex);
            acknowledged.photos[p.id] = jpeg;
        }
    }
}

TEST_F(ScaleOutTest, KillMinusNineOfOneInstanceLosesNoAcknowledgedWrite) {
    auto doomed = instance("doomed");
    const auto survivor = instance("survivor");
    Acknowledged acknowledged;
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        const int port = t % 2 == 0 ? doomed->port() : survivor->port();
        writers.emplace_back(writeUntilGone, port, 1000 * (t + 1), 60, std::ref(acknowledged));
    }
    while (acknowledged.writes < 40) std::this_thread::sleep_for(1ms);  // until writes are under way
    doomed->kill9();
    for (auto& writer : writers) writer.join();

    // What is stored holds every acknowledged write. The killed instance may also have committed a score
    // it never acknowledged, and one it was killed between storing and ranking is not ranked until that
    // player writes again or the ranking is rebuilt: so a rank counts every acknowledged score above it,
    // and at most the unacknowledged ones besides.
    RankdClient client(survivor->port());
    const auto stored = storedScores(url_);
    std::map<std::int64_t, std::int64_t> acknowledgedScores;
    for (const auto& [id, entry] : acknowledged.scores) acknowledgedScores[id] = entry.second;
    for (const auto& [id, entry] : acknowledged.scores) {
        ASSERT_TRUE(stored.contains(id)) << "player " << id;
        EXPECT_EQ(stored.at(id), entry.second) << "player " << id;
        const long rank = std::stol(client.rank(id).body);
        EXPECT_GE(rank, std::stol(rankIn(acknowledgedScores, entry.second))) << "player " << id;
        EXPECT_LE(rank, std::stol(rankIn(stored, entry.second))) << "player " << id;
        EXPECT_EQ(client.registerPlayer(entry.first).body, std::to_string(id));
    }
    for (const auto& [id, jpeg] : acknowledged.photos) {
        TestPlayer owner = acknowledged.scores.at(id).first;
        owner.id = id;
        EXPECT_EQ(client.downloadPhoto(owner).body, jpeg) << "photo of " << id;
    }
    EXPECT_GE(acknowledged.scores.size(), 60u) << "the survivor's writers went on to the end";

    // Once the killed instance's sign of life has run out, the ranking is rebuilt from what is stored.
    const auto exact = [&] {
        for (const auto& [id, score] : stored) {
            if (client.rank(id).body != rankIn(stored, score)) return false;
        }
        return true;
    };
    bool repaired = false;
    for (int tries = 0; tries < 100 && !repaired; ++tries) {
        repaired = exact();
        if (!repaired) std::this_thread::sleep_for(100ms);  // polling a real server's background work
    }
    EXPECT_TRUE(repaired) << "every rank as the stored scores give it";
}

TEST_F(ScaleOutTest, AnEmptiedRedisUnderLoadGivesTheRightRanksAgain) {
    const auto a = instance("a");
    const auto b = instance("b");
    constexpr int kPlayersPerWriter = 15;
    constexpr int kWriters = 4;
    std::vector<std::vector<TestPlayer>> mine(kWriters);
    {
        RankdClient client(a->port());
        for (int w = 0; w < kWriters; ++w) {
            for (int i = 0; i < kPlayersPerWriter; ++i) {
                TestPlayer p = player(static_cast<std::uint64_t>(100 * w + i + 1), "p");
                client.registerOk(p);
                mine[w].push_back(p);
            }
        }
    }
    std::map<std::int64_t, std::int64_t> last;  // id -> last acknowledged score
    std::mutex lastMutex;
    std::atomic<bool> flushed{false};
    std::atomic<int> roundsAfterFlush{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            RankdClient client(w % 2 == 0 ? a->port() : b->port());
            std::uint64_t step = 0;
            // Each writer owns its players, so the last acknowledged score of each is well defined.
            while (roundsAfterFlush < 3) {
                for (const TestPlayer& p : mine[w]) {
                    const std::int64_t score =
                        static_cast<std::int64_t>((step * 7919 + p.id * 104729) % 5000);
                    if (client.submitScore(p, score).status == 200) {
                        const std::lock_guard lock(lastMutex);
                        last[p.id] = score;
                    }
                    ++step;
                }
                if (flushed && w == 0) ++roundsAfterFlush;
            }
        });
    }
    std::this_thread::sleep_for(200ms);  // writes under way before Redis loses everything
    EXPECT_EQ(redis_->command({"FLUSHALL"}), "OK");
    flushed = true;
    for (auto& writer : writers) writer.join();

    ASSERT_TRUE(rankingReady(20s)) << "an instance rebuilt the ranking";
    EXPECT_EQ(storedScores(url_), last) << "every write was acknowledged";
    for (const auto& [id, score] : last) {
        for (const int port : {a->port(), b->port()}) {
            EXPECT_EQ(RankdClient(port).rank(id).body, rankIn(last, score)) << "player " << id;
        }
    }
}

TEST_F(ScaleOutTest, RanksAskedTogetherOnOneEventLoopGetEachTheirOwnAnswer) {
    // One event thread: every rank goes through the one pipelined connection to Redis.
    const auto a = instance("a", {"--threads", "1"});
    RankdClient setup(a->port());
    std::map<std::int64_t, std::int64_t> scores;
    const auto players = playersWithScores(setup, 40, 1, [](int i) { return (i * 37) % 13 * 100; });
    for (std::size_t i = 0; i < players.size(); ++i)
        scores[players[i].id] = (static_cast<int>(i) * 37) % 13 * 100;
    ASSERT_TRUE(rankingReady(20s));

    const std::int64_t unknown = players.back().id + 1000;
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < 12; ++t) {
        askers.emplace_back([&, t] {
            RankdClient client(a->port());
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < 150; ++i) {
                const std::size_t pick = random() % (players.size() + 1);
                if (pick == players.size()) {
                    if (client.rank(unknown).status != 404) ++wrong;
                    continue;
                }
                const std::int64_t id = players[pick].id;
                if (client.rank(id).body != rankIn(scores, scores.at(id))) ++wrong;
            }
        });
    }
    for (auto& asker : askers) asker.join();
    EXPECT_EQ(wrong, 0);
}

// An instance killed between its commit and its Redis write leaves an old score in the set; the
// score is put there by hand here, as such a kill leaves it, before an instance is killed.
TEST_F(ScaleOutTest, AnInstanceGoneWithoutAWordHasTheRankingRebuiltFromTheStore) {
    const auto survivor = instance("survivor");
    auto doomed = instance("doomed");
    RankdClient client(survivor->port());
    const auto players = playersWithScores(client, 3, 1, [](int i) { return 100 * (i + 1); });
    ASSERT_TRUE(rankingReady(20s));
    const std::string top = std::to_string(players[2].id);
    ASSERT_EQ(client.rank(players[2].id).body, "1");
    ASSERT_EQ(redis_->command({"ZADD", "wordlark:ranking", "0", top}), "0");  // the score left behind
    ASSERT_EQ(client.rank(players[2].id).body, "3");

    doomed->kill9();
    bool repaired = false;
    for (int tries = 0; tries < 500 && !repaired; ++tries) {
        repaired = redis_->command({"ZSCORE", "wordlark:ranking", top}) == "300" && rankingReady(1s);
        if (!repaired) std::this_thread::sleep_for(20ms);  // polling a real server's background work
    }
    EXPECT_TRUE(repaired) << "the ranking is rebuilt once the killed instance's sign of life runs out";
    EXPECT_EQ(client.rank(players[2].id).body, "1");
    EXPECT_EQ(client.rank(players[0].id).body, "3");

    // A clean stop is no death: the ranking stays as it is.
    ASSERT_EQ(redis_->command({"ZADD", "wordlark:ranking", "0", top}), "0");
    auto leaving = instance("leaving");
    EXPECT_EQ(leaving->stop(), 0);
    std::this_thread::sleep_for(4s);  // longer than a sign of life lasts: nothing may happen meanwhile
    EXPECT_EQ(redis_->command({"ZSCORE", "wordlark:ranking", top}), "0");
}

// The same kill with the instance started again at once: while the killed one's sign of life lasts,
// the set looks complete, yet the new instance answers every rank right, from the store until it has
// confirmed the set.
TEST_F(ScaleOutTest, AnInstanceStartedRightAfterAKillAnswersEveryRankRight) {
    auto doomed = instance("doomed");
    RankdClient before(doomed->port());
    const auto players = playersWithScores(before, 5, 1, [](int i) { return 100 * (i + 1); });
    ASSERT_TRUE(rankingReady(20s));
    const std::string top = std::to_string(players[4].id);
    ASSERT_EQ(redis_->command({"ZADD", "wordlark:ranking", "0", top}), "0");  // the score left behind
    doomed->kill9();

    const auto restarted = instance("restarted");
    RankdClient client(restarted->port());
    int wrong = 0;
    int asked = 0;
    bool repaired = false;
    for (int round = 0; round < 400 && !repaired; ++round) {
        for (std::size_t i = 0; i < players.size(); ++i) {
            const std::string rank = client.rank(players[i].id).body;
            ++asked;
            if (rank != std::to_string(players.size() - i)) ++wrong;
        }
        repaired = redis_->command({"ZSCORE", "wordlark:ranking", top}) == "500" &&
                   restarted->log().find("ranking: rebuilt from the store") != std::string::npos;
        if (!repaired) std::this_thread::sleep_for(20ms);  // polling a real server's background work
    }
    EXPECT_TRUE(repaired) << "the set is rebuilt once the killed instance's sign of life runs out";
    EXPECT_EQ(wrong, 0) << "of " << asked << " ranks asked from the start on";
    for (std::size_t i = 0; i < players.size(); ++i)
        EXPECT_EQ(client.rank(players[i].id).body, std::to_string(players.size() - i));
}

TEST_F(ScaleOutTest, WithRedisGoneTheStoreAnswersAndARedisBackEmptyIsRebuiltWithTheRightRanks) {
    const auto a = instance("a");
    RankdClient client(a->port());
    auto players = playersWithScores(client, 10, 1, [](int i) { return 100 * i; });
    std::map<std::int64_t, std::int64_t> scores;
    for (std::size_t i = 0; i < players.size(); ++i) scores[players[i].id] = 100 * static_cast<int>(i);
    ASSERT_TRUE(rankingReady(20s));

    redis_->kill();
    for (const auto& [id, score] : scores) EXPECT_EQ(client.rank(id).body, rankIn(scores, score)) << id;
    ASSERT_EQ(client.submitScore(players[0], 5000).status, 200) << "a write needs PostgreSQL only";
    scores[players[0].id] = 5000;
    EXPECT_EQ(client.rank(players[0].id).body, "1");
    EXPECT_EQ(client.rank(players[9].id).body, "2");

    redis_->start();  // empty
    ASSERT_TRUE(rankingReady(20s)) << "the instance rebuilt the ranking from PostgreSQL";
    EXPECT_EQ(redis_->command({"ZSCORE", "wordlark:ranking", std::to_string(players[0].id)}), "5000");
    for (const auto& [id, score] : scores) EXPECT_EQ(client.rank(id).body, rankIn(scores, score)) << id;
    EXPECT_EQ(client.rank(players.back().id + 1000).status, 404);
}

TEST_F(ScaleOutTest, ADeletionThroughOneInstanceLeavesNoTraceInPostgresRedisOrTheOther) {
    const auto a = instance("a");
    const auto b = instance("b");
    RankdClient viaA(a->port());
    RankdClient viaB(b->port());
    auto players = playersWithScores(viaA, 2, 1, [](int i) { return 100 * (i + 1); });
    ASSERT_EQ(viaA.uploadPhoto(players[1], greyJpeg()).status, 200);
    ASSERT_EQ(viaA.uploadPhoto(players[0], greyJpeg(16, 16)).status, 200);
    ASSERT_TRUE(rankingReady(20s));
    ASSERT_EQ(viaB.rank(players[0].id).body, "2");
    const Db db = connectTo(url_);

    const Answer refused =
        viaB.post("player_delete.php", "id=" + std::to_string(players[1].id), players[0].key);
    EXPECT_EQ(refused.status, 403);
    const Answer deleted =
        viaB.post("player_delete.php", "id=" + std::to_string(players[1].id), players[1].key);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, "deleted");
    const std::string id = std::to_string(players[1].id);
    EXPECT_EQ(valueOf(db.get(), "SELECT count(*) FROM players WHERE id = " + id), "0");
    EXPECT_EQ(valueOf(db.get(), "SELECT count(*) FROM photos WHERE id = " + id), "0");
    EXPECT_EQ(valueOf(db.get(), "SELECT bytes FROM photo_usage"), std::to_string(greyJpeg(16, 16).size()))
        << "the quota has the photo's bytes back";
    EXPECT_EQ(redis_->command({"ZSCORE", "wordlark:ranking", id}), "");
    EXPECT_EQ(viaA.rank(players[1].id).status, 404);
    EXPECT_EQ(viaA.rank(players[0].id).body, "1");
    EXPECT_EQ(viaA.post("player_delete.php", "id=" + id, players[1].key).body, "deleted") << "again";
    EXPECT_EQ(viaA.downloadPhoto(players[0]).body, greyJpeg(16, 16));
}

TEST_F(ScaleOutTest, ConcurrentScoresAreEachCommittedWhenAcknowledged) {
    const auto a = instance("a");
    const auto b = instance("b");
    constexpr int kWriters = 12;
    constexpr int kPlayersEach = 4;
    std::vector<std::vector<TestPlayer>> mine(kWriters);
    {
        RankdClient client(a->port());
        for (int w = 0; w < kWriters; ++w)
            mine[w] = playersWithScores(client, kPlayersEach, 100 * (w + 1), [](int) { return 0; });
    }
    std::atomic<int> refused{0}, unseen{0};
    std::map<std::int64_t, std::int64_t> last;
    std::mutex lastMutex;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            RankdClient client(w % 2 == 0 ? a->port() : b->port());
            const Db db = connectTo(url_);  // a reader of its own beside the service
            for (int round = 1; round <= 10; ++round) {
                for (const TestPlayer& p : mine[w]) {
                    const std::int64_t score = round * 1000 + p.id;
                    if (client.submitScore(p, score).status != 200) {
                        ++refused;
                        continue;
                    }
                    // Acknowledged: committed, so any other connection sees it now.
                    if (valueOf(db.get(), "SELECT total_score FROM players WHERE id = " +
                                              std::to_string(p.id)) != std::to_string(score))
                        ++unseen;
                    const std::lock_guard lock(lastMutex);
                    last[p.id] = score;
                }
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(unseen, 0);
    EXPECT_EQ(storedScores(url_), last);
    RankdClient client(b->port());
    for (const auto& [id, score] : last) EXPECT_EQ(client.rank(id).body, rankIn(last, score)) << id;

    // A wrong key among them is refused and changes nothing.
    TestPlayer impostor = mine[0][0];
    impostor.key = testKey(99999);
    EXPECT_EQ(client.submitScore(impostor, 1).status, 403);
    EXPECT_EQ(storedScores(url_).at(impostor.id), last.at(impostor.id));
}

TEST_F(ScaleOutTest, ScoresOfTheSamePlayersThroughSeveralInstancesAtOnceAllSucceed) {
    postgres_ = std::make_unique<PostgresServer>(true);  // commits that take their time, as in production
    url_ = postgres_->createDatabase("rankd");
    const auto a = instance("a");
    const auto b = instance("b");
    std::vector<TestPlayer> shared;
    {
        RankdClient client(a->port());
        shared = playersWithScores(client, 8, 1, [](int) { return 0; });
    }
    // Enough writers that each instance writes several of the players in one batch, while the other
    // instance writes them too, in its own order.
    std::atomic<int> failed{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 24; ++w) {
        writers.emplace_back([&, w] {
            RankdClient client(w % 2 == 0 ? a->port() : b->port());
            for (int round = 0; round < 40; ++round) {
                const int step = w / 2 + round;
                const TestPlayer& p = shared[w % 2 == 0 ? step % 8 : 7 - step % 8];
                if (client.submitScore(p, round * 100 + w).status != 200) ++failed;
            }
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(failed, 0) << a->log() << b->log();
}

TEST_F(ScaleOutTest, AScoreIsNotAcknowledgedWhileItsCommitWaits) {
    const auto a = instance("a");
    RankdClient client(a->port());
    TestPlayer p = player(1, "Mia");
    client.registerOk(p);
    const std::string id = std::to_string(p.id);

    const Db holder = connectTo(url_);  // holds the player's row, as a long transaction would
    ASSERT_EQ(valueOf(holder.get(), "BEGIN; SELECT id FROM players WHERE id = " + id + " FOR UPDATE"), id);
    auto answer = std::async(std::launch::async, [&] { return RankdClient(a->port()).submitScore(p, 700); });
    const Db watcher = connectTo(url_);
    bool waiting = false;
    for (int i = 0; i < 500 && !waiting; ++i) {
        waiting = valueOf(watcher.get(),
                          "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                          "query LIKE '%UPDATE players%'") == "1";
        if (!waiting) std::this_thread::sleep_for(10ms);  // polling the real server
    }
    ASSERT_TRUE(waiting) << "the service's update waits for the row";
    EXPECT_EQ(answer.wait_for(300ms), std::future_status::timeout) << "no answer before the commit";
    EXPECT_EQ(valueOf(holder.get(), "COMMIT; SELECT 1"), "1");
    EXPECT_EQ(answer.get().status, 200);
    EXPECT_EQ(valueOf(watcher.get(), "SELECT total_score FROM players WHERE id = " + id), "700");
    EXPECT_EQ(client.rank(p.id).body, "1");
}

}  // namespace
}  // namespace rankd::test
