/*
 * Puts a reader-writer lock around the rank index: changes take mutex_ exclusively, while lookups
 * share it and can run side by side. Each method locks once and delegates to index_, so none may
 * call another while holding the lock.
 */
#include "ranking/in_process_leaderboard.h"

#include <mutex>

namespace rankd {

void InProcessLeaderboard::load(PlayerStore& store) {
    // Held for the whole load, so that no reader ranks against a half-filled index.
    const std::unique_lock lock(mutex_);
    index_.reserve(store.playerCount());
    store.forEachScore([this](PlayerId id, Score score) { index_.setScore(id, score); });
}

void InProcessLeaderboard::setScore(PlayerId id, Score score) {
    const std::unique_lock lock(mutex_);
    index_.setScore(id, score);
}

void InProcessLeaderboard::removePlayer(PlayerId id) {
    const std::unique_lock lock(mutex_);
    index_.remove(id);
}

BoardRank InProcessLeaderboard::rankOf(PlayerId id) {
    const std::shared_lock lock(mutex_);
    const auto rank = index_.rankOf(id);
    // The 0 only fills the field; real ranks start at 1.
    if (!rank) return {BoardRank::State::unknownPlayer, 0};
    return {BoardRank::State::ranked, *rank};
}

std::size_t InProcessLeaderboard::size() {
    const std::shared_lock lock(mutex_);
    return index_.size();
}

std::optional<Score> InProcessLeaderboard::scoreOf(PlayerId id) {
    const std::shared_lock lock(mutex_);
    return index_.scoreOf(id);
}

std::uint64_t InProcessLeaderboard::rankOfScore(Score score) {
    const std::shared_lock lock(mutex_);
    return index_.rankOfScore(score);
}

}  // namespace rankd
