// When players not seen for long are forgotten: at start and daily, on a clock the test moves.
#include <gtest/gtest.h>

#include <vector>

#include "app/retention_sweep.h"
#include "storage/sqlite_player_store.h"
#include "support/rankd_client.h"
#include "support/temp_dir.h"

namespace rankd {
namespace {

constexpr WallSeconds kDay = kSecondsPerDay;
constexpr WallSeconds kStart = 20'000 * kDay;

TEST(RetentionSweepTest, SweepsAtStartThenOnceADayWithTheCutoffOfThatMoment) {
    std::vector<WallSeconds> cutoffs;
    RetentionSweep sweep(400, [&](WallSeconds cutoff) {
        cutoffs.push_back(cutoff);
        return std::size_t{0};
    });
    EXPECT_TRUE(sweep.runIfDue(kStart)) << "at start";
    EXPECT_FALSE(sweep.runIfDue(kStart + 1));
    EXPECT_FALSE(sweep.runIfDue(kStart + kDay - 1));
    EXPECT_TRUE(sweep.runIfDue(kStart + kDay));
    EXPECT_TRUE(sweep.runIfDue(kStart + 5 * kDay)) << "a machine asleep for days sweeps once when it wakes";
    EXPECT_FALSE(sweep.runIfDue(kStart + 5 * kDay + 3600));
    EXPECT_EQ(cutoffs,
              (std::vector<WallSeconds>{kStart - 400 * kDay, kStart - 399 * kDay, kStart - 395 * kDay}));
}

TEST(RetentionSweepTest, AFailedSweepIsTriedAgainWithinTheHour) {
    int calls = 0;
    RetentionSweep sweep(30, [&](WallSeconds) -> std::size_t {
        if (++calls == 1) throw StorageError("the database is away");
        return 0;
    });
    EXPECT_TRUE(sweep.runIfDue(kStart));
    EXPECT_FALSE(sweep.runIfDue(kStart + kSweepRetrySeconds - 1));
    EXPECT_TRUE(sweep.runIfDue(kStart + kSweepRetrySeconds));
    EXPECT_EQ(sweep.nextDue(), kStart + kSweepRetrySeconds + kDay);
}

// The daily check on a real store: a player who stops coming is forgotten on the first daily sweep
// after the limit, not before; one who keeps coming never is.
TEST(RetentionSweepTest, TheDailySweepForgetsAPlayerOnTheFirstDayPastTheLimit) {
    test::TempDir dir;
    SqlitePlayerStore store(dir.path() / "p.sqlite");
    WallSeconds now = kStart;
    store.setClock([&now] { return now; });
    const PlayerId leaving = store.registerPlayer({"Ada", "TW", 7, "F"}, *hashPlayerKey(test::testKey(1))).id;
    const PlayerId staying = store.registerPlayer({"Ben", "TW", 7, "M"}, *hashPlayerKey(test::testKey(2))).id;
    RetentionSweep sweep(
        10, [&](WallSeconds cutoff) { return store.forgetPlayersSeenBefore(cutoff, 100).size(); });

    int forgottenOnDay = -1;
    for (int day = 0; day <= 20; ++day) {
        now = kStart + day * kDay + 60;
        store.updateScore(staying, day, 1);
        sweep.runIfDue(now);
        if (forgottenOnDay < 0 && !store.keyHashOf(leaving)) forgottenOnDay = day;
    }
    EXPECT_EQ(forgottenOnDay, 10) << "last seen at the start of day 0: more than 10 days before on day 10";
    EXPECT_TRUE(store.keyHashOf(staying));
}

}  // namespace
}  // namespace rankd
