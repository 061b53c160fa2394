#pragma once
// The single service's board: the rank index in memory, built from the store at start and kept in
// step with every commit. Thread-safe (many readers, one writer at a time).
#include <shared_mutex>

#include "ranking/leaderboard.h"
#include "ranking/rank_index.h"

namespace rankd {

class InProcessLeaderboard final : public Leaderboard {
public:
    void load(PlayerStore& store) override;
    void setScore(PlayerId id, Score score) override;
    BoardRank rankOf(PlayerId id) override;
    void removePlayer(PlayerId id) override;
    std::size_t size() override;
    bool shared() const override { return false; }
    std::optional<Score> scoreOf(PlayerId id) override;
    std::uint64_t rankOfScore(Score score) override;

private:
    std::shared_mutex mutex_;
    RankIndex index_;
};

}  // namespace rankd
