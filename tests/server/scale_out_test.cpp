// Several instances over one PostgreSQL and one Redis, all real and started by the test: what one
// instance writes the others read, killing one loses no acknowledged write, and a Redis that comes
// back empty under load gives the right ranks again.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>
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

    std::unique_ptr<RankdProcess> instance(const std::string& name) {
        return std::make_unique<RankdProcess>(
            dir_.path() / name,
            std::vector<std::string>{"--storage", url_, "--ranking", redis_->url(),
                                     "--registrations-per-hour", "0", "--uploads-per-hour", "0"},
            false);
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

}  // namespace
}  // namespace rankd::test
