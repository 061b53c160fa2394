// The per-address request budget, driven by a virtual clock.
#include <gtest/gtest.h>

#include "http/client_rate_limit.h"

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

// A table of two addresses (and so of one network): it never stops limiting when full.
TEST(ClientRateLimitTest, AFullTableCountsNewcomersUnderTheirNetworkThenTogetherAndNeverFailsOpen) {
    ClientRateLimit limit(1, 1h, 2);
    EXPECT_TRUE(limit.allow("10.0.0.1", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.2", kStart));
    EXPECT_TRUE(limit.allow("10.0.0.3", kStart)) << "table full of spending addresses: its /16 counts it";
    EXPECT_FALSE(limit.allow("10.0.0.3", kStart)) << "and limits it";
    EXPECT_FALSE(limit.allow("10.0.99.4", kStart)) << "the same /16 shares that budget";
    EXPECT_GT(limit.retryAfter("10.0.99.4", kStart), 0s);
    EXPECT_FALSE(limit.allow("10.0.0.1", kStart)) << "the tracked ones keep their count";
    EXPECT_TRUE(limit.allow("10.7.0.1", kStart))
        << "networks full as well: one budget shared by everyone who found no room";
    EXPECT_FALSE(limit.allow("2001:db8::1", kStart)) << "spent by 10.7.0.1";

    const auto refilled = kStart + 2h;
    EXPECT_TRUE(limit.allow("10.0.0.5", refilled)) << "a refilled address is forgotten to make room";
    EXPECT_FALSE(limit.allow("10.0.0.5", refilled)) << "and the new address is counted on its own";
    EXPECT_TRUE(limit.allow("10.0.0.2", refilled)) << "the other one too";
}

// Twice as many addresses as the table holds, each spending one request; the next ones are still limited.
TEST(ClientRateLimitTest, AFloodOfAddressesCrowdsNewcomersTogetherButNeverPastALimit) {
    ClientRateLimit limit(2, 1h);
    std::size_t floodAllowed = 0;
    for (std::uint32_t i = 0; i < 2 * kMaxTrackedClients; ++i) {  // every shard full
        const std::string address = "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) +
                                    "." + std::to_string(i & 255);
        floodAllowed += limit.allow(address, kStart) ? 1 : 0;
    }
    EXPECT_LE(floodAllowed, kMaxTrackedClients + 10) << "past the table, a few /16s and the shared budget";
    int allowed = 0;
    for (int i = 0; i < 50; ++i) allowed += limit.allow("192.0.2." + std::to_string(i), kStart) ? 1 : 0;
    EXPECT_LE(allowed, 2) << "fifty newcomers from one /16 share its budget of two";
    EXPECT_GE(allowed, 1);
}

}  // namespace
}  // namespace rankd
