/*
 * Compares the score tree with a plain multiset through a long random run, then empties and
 * refills it at fixed scores. A further test moves players between scores in a RankIndex and
 * checks the ranks that result. Each test builds its own objects, so none depends on another.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>

#include "ranking/rank_index.h"
#include "ranking/score_tree.h"

namespace rankd {
namespace {

// upper_bound steps past the entries equal to score, so ties are not counted: for 1, 3, 3, 5 and
// score 3 the answer is 1.
std::uint64_t countAboveByScan(const std::multiset<Score>& scores, Score score) {
    return static_cast<std::uint64_t>(std::distance(scores.upper_bound(score), scores.end()));
}

// Random inserts and erases over a small score range, so that equal scores, empty nodes and
// rebalancing all happen often; every answer is checked against a plain multiset.
TEST(ScoreTreeTest, AgreesWithAPlainMultisetUnderRandomChanges) {
    std::mt19937_64 random(42);
    std::uniform_int_distribution<Score> score(0, 200);
    ScoreTree tree;
    std::multiset<Score> reference;
    for (int step = 0; step < 20000; ++step) {
        const Score s = score(random);
        if (random() % 3 == 0) {
            const bool present = reference.count(s) > 0;
            EXPECT_EQ(tree.erase(s), present);
            // Erasing by iterator removes one copy; erase(s) would remove all equal scores and the
            // two sizes would part.
            if (present) reference.erase(reference.find(s));
        } else {
            tree.insert(s);
            reference.insert(s);
        }
        // The probe runs from -1 to 199, so it also asks from below the lowest score, where every
        // entry counts.
        const Score probe = score(random) - 1;
        ASSERT_EQ(tree.countAbove(probe), countAboveByScan(reference, probe)) << "step " << step;
        ASSERT_EQ(tree.size(), reference.size());
    }
}

TEST(ScoreTreeTest, EmptiesAndRefillsCleanly) {
    ScoreTree tree;
    EXPECT_FALSE(tree.erase(5));
    for (Score s = 0; s < 100; ++s) tree.insert(s);
    for (Score s = 0; s < 100; ++s) EXPECT_TRUE(tree.erase(s));
    EXPECT_EQ(tree.size(), 0u);
    EXPECT_EQ(tree.countAbove(-1), 0u);
    tree.insert(kMaxTotalScore);
    tree.insert(0);
    EXPECT_EQ(tree.countAbove(0), 1u);
    EXPECT_EQ(tree.countAbove(kMaxTotalScore), 0u);
}

TEST(RankIndexTest, RanksFollowScoreChangesAndTiesShareARank) {
    RankIndex index;
    index.setScore(1, 100);
    index.setScore(2, 300);
    index.setScore(3, 100);
    EXPECT_EQ(index.rankOf(2), 1u);
    // Players 1 and 3 both hold 100 and only 300 lies above, so both get rank 1 + 1 = 2.
    EXPECT_EQ(index.rankOf(1), 2u);
    EXPECT_EQ(index.rankOf(3), 2u);
    index.setScore(3, 500);
    EXPECT_EQ(index.rankOf(3), 1u);
    EXPECT_EQ(index.rankOf(2), 2u);
    EXPECT_EQ(index.rankOf(1), 3u);
    index.setScore(3, 500);  // unchanged score: still one entry
    EXPECT_EQ(index.size(), 3u);
    EXPECT_EQ(index.rankOf(1), 3u);
    EXPECT_EQ(index.rankOf(99), std::nullopt);
}

}  // namespace
}  // namespace rankd
