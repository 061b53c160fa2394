/*
 * Keeps two structures in step: a map from player to score, and a tree of scores that counts how
 * many lie above a given one. Every change must reach both, or ranks drift from the scores.
 */
#include "ranking/rank_index.h"

namespace rankd {

void RankIndex::reserve(std::size_t players) {
    scores_.reserve(players);
    tree_.reserve(players);
}

void RankIndex::setScore(PlayerId id, Score score) {
    // try_emplace leaves an existing score alone, so the old value is still there to be taken out
    // of the tree.
    const auto [entry, added] = scores_.try_emplace(id, score);
    if (!added) {
        if (entry->second == score) return;
        tree_.erase(entry->second);
        entry->second = score;
    }
    tree_.insert(score);
}

void RankIndex::remove(PlayerId id) {
    const auto entry = scores_.find(id);
    if (entry == scores_.end()) return;
    // The tree goes first, because erasing the map entry destroys the score it needs.
    tree_.erase(entry->second);
    scores_.erase(entry);
}

std::optional<Score> RankIndex::scoreOf(PlayerId id) const {
    const auto entry = scores_.find(id);
    if (entry == scores_.end()) return std::nullopt;
    return entry->second;
}

std::optional<std::uint64_t> RankIndex::rankOf(PlayerId id) const {
    const auto score = scoreOf(id);
    if (!score) return std::nullopt;
    return rankOfScore(*score);
}

}  // namespace rankd
