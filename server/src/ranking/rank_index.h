#pragma once
// Every player's current total score, and ranks derived from them in O(log n):
// a player's rank is 1 + the number of players with a higher total score.
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "ranking/score_tree.h"
#include "storage/player.h"

namespace rankd {

class RankIndex {
public:
    void reserve(std::size_t players);
    // Adds the player, or moves them to `score`.
    void setScore(PlayerId id, Score score);
    // Nothing when the player is not there.
    void remove(PlayerId id);
    std::optional<Score> scoreOf(PlayerId id) const;
    // Nothing for an unknown player.
    std::optional<std::uint64_t> rankOf(PlayerId id) const;
    std::uint64_t rankOfScore(Score score) const { return 1 + tree_.countAbove(score); }
    std::size_t size() const { return scores_.size(); }

private:
    ScoreTree tree_;
    std::unordered_map<PlayerId, Score> scores_;
};

}  // namespace rankd
