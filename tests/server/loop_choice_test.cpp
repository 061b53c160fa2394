/*
 * Tabulates which loop loopForNewConnection picks for given numbers of open connections. The first
 * loop with fewer than k connections wins, even if a later one is emptier; once none has room, the
 * one with the fewest wins, and ties go to the lowest index. The counts reach the function through
 * a callback, so no real loops or sockets are needed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "http/http_front.h"

namespace rankd::test {
namespace {

constexpr std::size_t k = kConnectionsPerLoopFirst;

struct LoopChoiceCase {
    // Used unchanged as the test's name, so it must be unique and hold only letters and digits.
    const char* what;
    std::vector<std::size_t> open;  // open connections of each loop
    std::size_t chosen;
};

class LoopChoiceTest : public testing::TestWithParam<LoopChoiceCase> {};

TEST_P(LoopChoiceTest, NewConnectionsFillALoopBeforeSpreading) {
    const auto& open = GetParam().open;
    EXPECT_EQ(loopForNewConnection(open.size(), [&](std::size_t i) { return open[i]; }), GetParam().chosen);
}

// In {k, k, k - 1, 3} the answer is 2: that loop has one place left, and the nearly idle loop 3 is
// not considered while it does.
INSTANTIATE_TEST_SUITE_P(Cases, LoopChoiceTest,
                         testing::Values(LoopChoiceCase{"AllIdle", {0, 0, 0}, 0},
                                         LoopChoiceCase{"FirstHasRoom", {k - 1, 0, 0}, 0},
                                         LoopChoiceCase{"FirstFull", {k, 0, 0}, 1},
                                         LoopChoiceCase{"AFreedPlaceEarlierIsTaken", {k, k, k - 1, 3}, 2},
                                         LoopChoiceCase{"AllFullTheLeastBusy", {k + 3, k + 1, k + 2}, 1},
                                         LoopChoiceCase{"AllFullTiesGoToTheFirst", {k + 1, k + 1, k + 1}, 0},
                                         LoopChoiceCase{"OneLoop", {5 * k}, 0}),
                         [](const testing::TestParamInfo<LoopChoiceCase>& info) { return info.param.what; });

}  // namespace
}  // namespace rankd::test
