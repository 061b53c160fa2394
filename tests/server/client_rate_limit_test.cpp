// The per-address request budget, driven by a virtual clock.
#include <gtest/gtest.h>

#include "client_rate_limit.h"

namespace rankd {
namespace {

using namespace std::chrono_literals;
using Clock = ClientRateLimit::Clock;

// Any fixed point will do: each call is handed its time, so hours pass without waiting.
const Clock::time_point kStart{};

TEST(ClientRateLimitTest, ABurstUpToTheBudgetThenOneMorePerShareOfTheWindow) {
    // Three per hour means one comes back every 20 minutes.
    ClientRateLimit limit(3, 1h);
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    EXPECT_FALSE(limit.allow("10.0.0.1", kStart));
    EXPECT_FALSE(limit.allow("10.0.0.1", kStart + 19min))
        << "a third of the window brings one back, not sooner";
    EXPECT_EQ(std::chrono::ceil<std::chrono::seconds>(limit.retryAfter("10.0.0.1", kStart + 19min)), 60s);
    // The two refusals before this must not have cost anything, or the share restored at 20
    // minutes would not be enough for a request.
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart + 20min));
    EXPECT_FALSE(limit.allow("10.0.0.1", kStart + 20min));
    EXPECT_EQ(limit.retryAfter("10.0.0.2", kStart), Clock::duration::zero());
    EXPECT_TRUE(limit.allow("10.0.0.2", kStart)) << "another address has its own budget";
}

TEST(ClientRateLimitTest, AnIdleAddressGetsNoMoreThanOneFullBudget) {
    ClientRateLimit limit(2, 1h);
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    // At two per hour, 24 hours would bring back 48, but the budget stops filling at 2, so the
    // third request is refused.
    const auto later = kStart + 24h;
    EXPECT_TRUE(limit.allow("10.0.0.1", later));
    EXPECT_TRUE(limit.allow("10.0.0.1", later));
    EXPECT_FALSE(limit.allow("10.0.0.1", later));
}

TEST(ClientRateLimitTest, Ipv6CountsByItsSlash64) {
    ClientRateLimit limit(1, 1h);
    EXPECT_TRUE(limit.allow("2001:db8:1:2::10", kStart));
    EXPECT_FALSE(limit.allow("2001:db8:1:2:ffff::99", kStart)) << "same /64";
    EXPECT_TRUE(limit.allow("2001:db8:1:3::10", kStart)) << "another /64";
    // Both texts share the prefix 2001:db8:1:2 in different spellings, so the key has to come from
    // the parsed address, not from its text.
    EXPECT_EQ(clientKey("2001:db8:1:2::10"), clientKey("2001:0db8:0001:0002:1:2:3:4"));
    EXPECT_EQ(clientKey("192.0.2.7"), "192.0.2.7");
}

TEST(ClientRateLimitTest, ZeroMeansNoLimit) {
    ClientRateLimit limit(0, 1h);
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(limit.allow("10.0.0.1", kStart));
}

TEST(ClientRateLimitTest, AFullTableForgetsRefilledAddressesAndNeverRefusesANewOneForOthers) {
    // The third argument lets the table hold two addresses. The first two fill it with spent
    // budgets, so the third finds no place and passes twice despite a budget of 1.
    ClientRateLimit limit(1, 1h, 2);
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.2", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.3", kStart))
        << "table full of spent buckets: counted nowhere, not refused";
    EXPECT_TRUE(limit.allow("10.0.0.3", kStart));
    EXPECT_FALSE(limit.allow("10.0.0.1", kStart)) << "the tracked ones keep their count";
    // After two hours both budgets are full again. A full budget is the same as that of an unknown
    // address, so dropping these entries loses nothing.
    const auto refilled = kStart + 2h;
    EXPECT_TRUE(limit.allow("10.0.0.4", refilled)) << "refilled buckets are forgotten to make room";
    EXPECT_FALSE(limit.allow("10.0.0.4", refilled)) << "and the new address is counted";
}

}  // namespace
}  // namespace rankd
