// Ranks and the ranking list: order, ties, the 100-row limit, and how both follow changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/service_fixture.h"

namespace rankd::test {
namespace {

using nlohmann::json;

class RankingOrderTest : public ServiceTest {
protected:
    // Registers players named "p0", "p1", ... in order, each with the given score.
    std::vector<TestPlayer> registerWithScores(const std::vector<std::int64_t>& scores) {
        std::vector<TestPlayer> players;
        for (std::size_t i = 0; i < scores.size(); ++i) {
            TestPlayer p;
            p.name = "p" + std::to_string(i);
            p.key = testKey(1000 + players_++);
            client_.registerOk(p);
            if (scores[i] != 0) {
                EXPECT_EQ(client_.submitScore(p, scores[i]).status, 200);
            }
            players.push_back(p);
        }
        return players;
    }

    std::vector<std::string> listedNames() {
        std::vector<std::string> names;
        for (const auto& row : json::parse(client_.rankingAll().body)) names.push_back(row["playername"]);
        return names;
    }

    std::string rankOf(const TestPlayer& p) { return client_.rank(p.id).body; }

    std::uint64_t players_ = 0;
};

TEST_F(RankingOrderTest, ListsBestFirstAndEarlierRegistrationFirstAmongEqualScores) {
    const auto p = registerWithScores({50, 70, 50, 0, 70});
    EXPECT_EQ(listedNames(), (std::vector<std::string>{"p1", "p4", "p0", "p2", "p3"}));
    EXPECT_EQ(rankOf(p[1]), "1");
    EXPECT_EQ(rankOf(p[4]), "1");  // equal scores share a rank
    EXPECT_EQ(rankOf(p[0]), "3");
    EXPECT_EQ(rankOf(p[2]), "3");
    EXPECT_EQ(rankOf(p[3]), "5");
}

TEST_F(RankingOrderTest, ListsAtMostAHundredPlayers) {
    std::vector<std::int64_t> scores;
    for (int i = 0; i < 120; ++i) scores.push_back(10 * (i + 1));  // p119 is best
    const auto p = registerWithScores(scores);
    const json rows = json::parse(client_.rankingAll().body);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows.front()["playername"], "p119");
    EXPECT_EQ(rows.front()["total_score"], 1200);
    EXPECT_EQ(rows.back()["playername"], "p20");
    EXPECT_EQ(rankOf(p[0]), "120");
}

TEST_F(RankingOrderTest, RanksAndTheListFollowEveryChange) {
    std::vector<std::int64_t> scores;
    for (int i = 0; i < 105; ++i) scores.push_back(1000 + i);
    auto p = registerWithScores(scores);
    EXPECT_EQ(listedNames().front(), "p104");
    EXPECT_EQ(rankOf(p[0]), "105");

    // From the bottom, outside the list, to the top.
    ASSERT_EQ(client_.submitScore(p[0], 5000).status, 200);
    EXPECT_EQ(rankOf(p[0]), "1");
    EXPECT_EQ(rankOf(p[104]), "2");
    EXPECT_EQ(listedNames().front(), "p0");

    // A score that falls makes room, and the one below moves up.
    ASSERT_EQ(client_.submitScore(p[0], 0).status, 200);
    EXPECT_EQ(rankOf(p[0]), "105");
    EXPECT_EQ(listedNames().front(), "p104");
    EXPECT_EQ(listedNames().back(), "p5");

    // A new name of a listed player shows at once.
    p[104].name = "Champion";
    ASSERT_EQ(client_.updateProfile(p[104]).status, 200);
    EXPECT_EQ(listedNames().front(), "Champion");

    // A new player starts at zero, tied with the last.
    const auto late = registerWithScores({0});
    EXPECT_EQ(rankOf(late[0]), "105");
}

TEST_F(RankingOrderTest, RanksAndTheListSurviveARestart) {
    const auto p = registerWithScores({30, 10, 20});
    const std::string list = client_.rankingAll().body;
    restart();
    EXPECT_EQ(client_.rankingAll().body, list);
    EXPECT_EQ(rankOf(p[0]), "1");
    EXPECT_EQ(rankOf(p[2]), "2");
    EXPECT_EQ(rankOf(p[1]), "3");
}

}  // namespace
}  // namespace rankd::test
