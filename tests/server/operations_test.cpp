// Running the service with PostgreSQL and Redis as an operator does: the bulk loader beside running
// instances, and PostgreSQL going away and coming back.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <regex>
#include <sstream>

#include <fstream>
#include <future>
#include <thread>

#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/raw_http.h"
#include "support/throwaway_servers.h"

namespace rankd::test {
namespace {

using namespace std::chrono_literals;

// Gives each test its own PostgreSQL and Redis, which tests may stop and start at will. Instances
// made by instance() are held in the test body, so they end before the servers they use. Members
// are destroyed in reverse order: Redis, then PostgreSQL, then the folder.
class OperationsTest : public testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test meets an empty
        // postgres_ or redis_.
        if (const std::string missing = throwawayServersMissing(); !missing.empty()) GTEST_SKIP() << missing;
        postgres_ = std::make_unique<PostgresServer>();
        url_ = postgres_->createDatabase("rankd");
        redis_ = std::make_unique<RedisServer>();
    }

    std::vector<std::string> storageArgs() const { return {"--storage", url_, "--ranking", redis_->url()}; }

    // Instances with different names have separate folders but share the same database and
    // ranking. A registration limit of 0 means no limit, which lets a test register hundreds of
    // players from one address.
    std::unique_ptr<RankdProcess> instance(const std::string& name, std::vector<std::string> more = {}) {
        std::vector<std::string> args = storageArgs();
        args.insert(args.end(), {"--registrations-per-hour", "0"});
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<RankdProcess>(dir_.path() / name, args, false);
    }

    // Player id -> total score, as PostgreSQL holds them.
    std::map<std::int64_t, std::int64_t> storedScores() const {
        std::map<std::int64_t, std::int64_t> scores;
        // A connection of the test's own, so the scores come from the database and not from
        // anything the service remembers.
        const std::unique_ptr<PGconn, void (*)(PGconn*)> db(PQconnectdb(url_.c_str()), PQfinish);
        const std::unique_ptr<PGresult, void (*)(PGresult*)> rows(
            PQexec(db.get(), "SELECT id, total_score FROM players"), PQclear);
        for (int row = 0; row < PQntuples(rows.get()); ++row) {
            scores[std::stoll(PQgetvalue(rows.get(), row, 0))] = std::stoll(PQgetvalue(rows.get(), row, 1));
        }
        return scores;
    }

    // The rank of each stored player as PostgreSQL has it, and as `client` answers it.
    void expectEveryRankRight(RankdClient& client, const std::string& when) {
        const auto scores = storedScores();
        std::size_t wrong = 0;
        for (const auto& [id, score] : scores) {
            // A rank is one more than the number of strictly higher scores, so equal scores share
            // a rank: 300, 200, 200 gives 1, 2, 2.
            std::uint64_t higher = 0;
            for (const auto& [other, otherScore] : scores) higher += otherScore > score ? 1 : 0;
            // The body is compared as text, so an error answer also counts as a wrong rank.
            wrong += client.rank(id).body == std::to_string(higher + 1) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0u) << "of " << scores.size() << " ranks " << when;
    }

    TempDir dir_;
    std::unique_ptr<PostgresServer> postgres_;
    std::string url_;
    std::unique_ptr<RedisServer> redis_;
};

TestPlayer player(std::uint64_t n) {
    TestPlayer p;
    p.name = "p" + std::to_string(n);
    p.key = testKey(n);
    return p;
}

TEST_F(OperationsTest, TheBulkLoaderBesideARunningInstanceKeepsEveryRankRight) {
    // Stays up while the loader runs as a second process, so its ranks have to follow changes it
    // did not make itself.
    const auto running = instance("a");
    RankdClient client(running->port());
    for (std::uint64_t n = 1; n <= 5; ++n) {
        TestPlayer p = player(n);
        client.registerOk(p);
        // Scores run from 200000 to 1000000, so the five players have five different ranks before
        // the loader adds more.
        ASSERT_EQ(client.submitScore(p, static_cast<std::int64_t>(n) * 200'000).status, 200);
    }
    expectEveryRankRight(client, "before");
    std::string output;
    std::vector<std::string> seed = storageArgs();
    seed.insert(seed.end(), {"--seed-players", "60", "--seed", "3"});
    ASSERT_EQ(runRankd(seed, output), 0) << output;
    // The 5 players registered above plus the 60 seeded ones: the loader adds to what is there.
    EXPECT_NE(output.find("65 players in PostgreSQL"), std::string::npos) << output;
    expectEveryRankRight(client, "right after the loader");
    const auto started = instance("b");
    RankdClient second(started->port());
    expectEveryRankRight(second, "from an instance started after it");
}

TEST_F(OperationsTest, APostgresOutageWritesALineASecondWithTheCountNotOnePerFailure) {
    const auto server = instance("a");
    RankdClient client(server->port());
    TestPlayer first = player(1);
    client.registerOk(first);
    // Stopped only after a registration has succeeded, so the service has a working connection to
    // lose.
    postgres_->stop();
    constexpr int kRequests = 300;
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < kRequests; ++i)
        failed += client.registerPlayer(player(100 + i)).status == 500 ? 1 : 0;
    // The cast drops the fraction of a second, which is one reason for the slack in the bound on
    // errorLines below.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    ASSERT_EQ(failed, kRequests);
    client = RankdClient(server->port());
    server->stop();  // what is still being counted is written at the stop

    const std::string log = server->log();
    std::istringstream lines(log);
    std::size_t errorLines = 0;
    std::uint64_t counted = 0;
    std::size_t requestLines = 0;
    // Captures the number from a summary line. A storage error line without this ending reports a
    // single failure.
    const std::regex countedLine(R"(storage error: .* \(([0-9]+) more in the last second\)$)");
    for (std::string line; std::getline(lines, line);) {
        // "20" and 8 more characters make the date, and 12 characters the time with milliseconds,
        // as in 2031-04-05T10:20:30.123Z.
        EXPECT_TRUE(std::regex_search(line, std::regex(R"(^20[0-9-]{8}T[0-9:.]{12}Z )")))
            << "a line without its time: " << line;
        if (line.find("GET /player_insert.php 500 ") != std::string::npos) ++requestLines;
        if (line.find("storage error: ") == std::string::npos) continue;
        ++errorLines;
        std::smatch match;
        // A summary line stands for as many failures as it names, any other for one. A first line
        // followed by "(41 more in the last second)" adds up to 42.
        counted += std::regex_search(line, match, countedLine) ? std::stoull(match[1]) : 1;
    }
    EXPECT_EQ(requestLines, static_cast<std::size_t>(kRequests)) << "each request keeps its own line";
    // A few distinct messages (the connection lost, then refused), each once plus a line a second.
    EXPECT_LE(errorLines, 3 * (static_cast<std::size_t>(seconds.count()) + 2)) << log;
    EXPECT_EQ(counted, static_cast<std::uint64_t>(kRequests)) << "every failure is counted\n" << log;
}

TEST_F(OperationsTest, DuringAPostgresOutageTheListIsTheLastOneReadMarkedStaleAndRanksComeFromRedis) {
    const auto server = instance("a");
    RankdClient client(server->port());
    std::vector<TestPlayer> players;
    for (std::uint64_t n = 1; n <= 3; ++n) {
        players.push_back(player(n));
        client.registerOk(players.back());
        ASSERT_EQ(client.submitScore(players.back(), static_cast<std::int64_t>(n) * 100).status, 200);
    }
    // This read has to come before the outage, because it gives the instance the list it falls
    // back on.
    const RawReply before = rawExchange(server->port(), rawGet("/ranking_all.php?"));
    ASSERT_EQ(before.status, 200);
    EXPECT_EQ(before.head.find("X-Ranking-Stale"), std::string::npos);

    postgres_->stop();
    const RawReply during = rawExchange(server->port(), rawGet("/ranking_all.php?"));
    EXPECT_EQ(during.status, 200) << during.body;
    EXPECT_NE(during.head.find("X-Ranking-Stale: 1"), std::string::npos) << during.head;
    EXPECT_EQ(during.body, before.body);
    for (std::size_t i = 0; i < players.size(); ++i) {
        // Scores rise with the index, so the first player, with 100 points, has rank 3 - 0 = 3 and
        // the last has rank 1.
        EXPECT_EQ(client.rank(players[i].id).body, std::to_string(players.size() - i)) << "from Redis";
    }
    EXPECT_EQ(client.submitScore(players[0], 999).status, 500) << "writes wait for PostgreSQL";
    const RawReply health = rawExchange(server->port(), rawGet("/healthz"));
    // One part that does not answer is enough for 503, while the body still tells the parts apart.
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(health.body, "failing\nstorage: not answering\nranking: answering\n");

    postgres_->start();
    // The same request that failed during the outage now succeeds on the same process, without a
    // restart. It lifts the first player from last to first, so a fresh list must differ from the
    // one read before.
    ASSERT_EQ(client.submitScore(players[0], 999).status, 200);
    const RawReply after = rawExchange(server->port(), rawGet("/ranking_all.php?"));
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.head.find("X-Ranking-Stale"), std::string::npos);
    EXPECT_NE(after.body, before.body);
    EXPECT_EQ(rawExchange(server->port(), rawGet("/healthz")).status, 200);
}

TEST_F(OperationsTest, AnInstanceStartedWhilePostgresIsDownWaitsForItAndThenServes) {
    postgres_->stop();
    const std::filesystem::path log = dir_.path() / "a.log";  // where RankdProcess puts stderr
    // Runs on a thread of its own, because this one has to read the log and bring PostgreSQL back
    // while the instance is still starting.
    auto starting = std::async(std::launch::async, [this] { return instance("a"); });
    // The service says it waits; only then does PostgreSQL come back.
    bool waiting = false;
    // The loop ends when the message appears, when the time is up, or when the start finishes
    // early, whether it worked or threw. In the last two cases waiting stays false and the
    // assertion below fails.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!waiting && std::chrono::steady_clock::now() < deadline &&
           starting.wait_for(10ms) != std::future_status::ready) {
        // Opened afresh each round because the log grows, and it may not exist yet in the first
        // rounds, which simply reads as empty text.
        std::ifstream in(log);
        std::ostringstream text;
        text << in.rdbuf();
        waiting = text.str().find("PostgreSQL does not answer, trying again in") != std::string::npos;
    }
    ASSERT_TRUE(waiting) << "the instance did not wait";
    postgres_->start();
    // Waits for the start to finish, and throws here if starting the instance threw on the other
    // thread.
    const auto server = starting.get();
    RankdClient client(server->port());
    TestPlayer mia = player(1);
    client.registerOk(mia);
    EXPECT_EQ(client.rank(mia.id).body, "1");
}

}  // namespace
}  // namespace rankd::test
