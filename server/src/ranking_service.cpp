/*
 * Checks keys and applies each score to the store first and the board second, so the board never
 * gets a score the store refused. After construction, calls into store_ run under storeMutex_, and
 * listMutex_ is taken either alone or after it, never before. When the board is shared no ranking
 * list is kept, so writers drop the cached one only for a board that is not.
 */
#include "ranking_service.h"

#include "ranking_json.h"

namespace rankd {

RankingService::RankingService(PlayerStore& store, PhotoStore& photos, Leaderboard& board,
                               const CountryNames& countries)
    : store_(store), photos_(photos), board_(board), countries_(countries) {
    board_.load(store_);
}

PlayerId RankingService::registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) {
    const std::lock_guard storeLock(storeMutex_);
    const Registration registration = store_.registerPlayer(profile, keyHash);
    // A repeated registration must not pass here, or it would set the player's earned score back
    // to 0.
    if (registration.created) {
        board_.setScore(registration.id, 0);
        if (!board_.shared() && mayBeListed(0)) forgetRankingList();
    }
    return registration.id;
}

Access RankingService::updateProfile(PlayerId id, const KeyHash& keyHash, const PlayerProfile& profile) {
    const std::lock_guard storeLock(storeMutex_);
    if (!keyMatches(id, keyHash) || !store_.updateProfile(id, profile)) return Access::refused;
    if (!board_.shared()) {
        if (const auto score = board_.scoreOf(id); score && mayBeListed(*score)) forgetRankingList();
    }
    return Access::granted;
}

Access RankingService::submitScore(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached) {
    const std::lock_guard storeLock(storeMutex_);
    if (!keyMatches(id, keyHash) || !store_.updateScore(id, totalScore, levelReached)) return Access::refused;
    if (board_.shared()) {
        board_.setScore(id, totalScore);
        return Access::granted;
    }
    const auto previous = board_.scoreOf(id);
    // Judged before setScore replaces the old score: a player falling from rank 50 to 500 leaves
    // the list although the new score is not on it. A player without a previous score counts as
    // listed, which costs a rebuilt list at worst.
    const bool wasListed = !previous || mayBeListed(*previous);
    board_.setScore(id, totalScore);
    if (wasListed || mayBeListed(totalScore)) forgetRankingList();
    return Access::granted;
}

Access RankingService::savePhoto(PlayerId id, const KeyHash& keyHash, std::string_view jpeg) {
    {
        const std::lock_guard storeLock(storeMutex_);
        if (!keyMatches(id, keyHash)) return Access::refused;
    }
    // Keys never change, so the check stays true while the file is written outside the lock.
    photos_.save(id, jpeg);
    return Access::granted;
}

PhotoAnswer RankingService::loadPhoto(PlayerId id, const KeyHash& keyHash) {
    {
        const std::lock_guard storeLock(storeMutex_);
        // An unknown player and a wrong key give the same answer, since PhotoAnswer starts as
        // refused.
        if (!keyMatches(id, keyHash)) return {};
    }
    return {Access::granted, photos_.load(id)};
}

std::optional<std::uint64_t> RankingService::rankOf(PlayerId id) {
    const BoardRank answer = board_.rankOf(id);
    switch (answer.state) {
        case BoardRank::State::ranked:
            return answer.rank;
        case BoardRank::State::unknownPlayer:
            return std::nullopt;
        case BoardRank::State::unavailable:
            break;
    }
    // Only an unavailable board gets here; the rank then comes from the store.
    const std::lock_guard storeLock(storeMutex_);
    return store_.rankOf(id);
}

std::shared_ptr<const std::string> RankingService::rankingList() {
    if (board_.shared()) {
        const std::lock_guard storeLock(storeMutex_);
        return std::make_shared<const std::string>(
            rankingJson(store_.topPlayers(kListedPlayers), countries_));
    }
    {
        const std::lock_guard listLock(listMutex_);
        if (rankingList_) return rankingList_;
    }
    // Writers forget the list while holding storeMutex_, so a list built under it is current.
    const std::lock_guard storeLock(storeMutex_);
    {
        const std::lock_guard listLock(listMutex_);
        // Another thread may have built the list while this one waited for storeMutex_.
        if (rankingList_) return rankingList_;
    }
    auto list =
        std::make_shared<const std::string>(rankingJson(store_.topPlayers(kListedPlayers), countries_));
    const std::lock_guard listLock(listMutex_);
    rankingList_ = list;
    return list;
}

std::size_t RankingService::playerCount() {
    // A shared board is not asked; RedisLeaderboard::size, for one, gives 0 when its command
    // fails.
    if (!board_.shared()) return board_.size();
    const std::lock_guard storeLock(storeMutex_);
    return store_.playerCount();
}

bool RankingService::keyMatches(PlayerId id, const KeyHash& keyHash) {
    const auto stored = store_.keyHashOf(id);
    return stored && sameKeyHash(*stored, keyHash);
}

void RankingService::forgetRankingList() {
    const std::lock_guard listLock(listMutex_);
    // Only this reference goes; a caller still holding the list keeps a valid string.
    rankingList_.reset();
}

}  // namespace rankd
