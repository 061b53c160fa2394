#include "ranking_service.h"

#include "ranking_json.h"

namespace rankd {

RankingService::RankingService(PlayerStore& store, PhotoStore& photos, const CountryNames& countries)
    : store_(store), photos_(photos), countries_(countries) {
    index_.reserve(store_.playerCount());
    store_.forEachScore([this](PlayerId id, Score score) { index_.setScore(id, score); });
}

PlayerId RankingService::registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) {
    const std::lock_guard storeLock(storeMutex_);
    const Registration registration = store_.registerPlayer(profile, keyHash);
    if (registration.created) {
        const std::unique_lock indexLock(indexMutex_);
        index_.setScore(registration.id, 0);
        if (mayBeListed(0)) forgetRankingList();
    }
    return registration.id;
}

Access RankingService::updateProfile(PlayerId id, const KeyHash& keyHash, const PlayerProfile& profile) {
    const std::lock_guard storeLock(storeMutex_);
    if (!keyMatches(id, keyHash) || !store_.updateProfile(id, profile)) return Access::refused;
    const std::shared_lock indexLock(indexMutex_);
    if (const auto score = index_.scoreOf(id); score && mayBeListed(*score)) forgetRankingList();
    return Access::granted;
}

Access RankingService::submitScore(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached) {
    const std::lock_guard storeLock(storeMutex_);
    if (!keyMatches(id, keyHash) || !store_.updateScore(id, totalScore, levelReached)) return Access::refused;
    const std::unique_lock indexLock(indexMutex_);
    const auto previous = index_.scoreOf(id);
    const bool wasListed = !previous || mayBeListed(*previous);
    index_.setScore(id, totalScore);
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
        if (!keyMatches(id, keyHash)) return {};
    }
    return {Access::granted, photos_.load(id)};
}

std::optional<std::uint64_t> RankingService::rankOf(PlayerId id) const {
    const std::shared_lock indexLock(indexMutex_);
    return index_.rankOf(id);
}

std::shared_ptr<const std::string> RankingService::rankingList() {
    {
        const std::lock_guard listLock(listMutex_);
        if (rankingList_) return rankingList_;
    }
    // Writers forget the list while holding storeMutex_, so a list built under it is current.
    const std::lock_guard storeLock(storeMutex_);
    {
        const std::lock_guard listLock(listMutex_);
        if (rankingList_) return rankingList_;
    }
    auto list = std::make_shared<const std::string>(rankingJson(store_.topPlayers(kListedPlayers), countries_));
    const std::lock_guard listLock(listMutex_);
    rankingList_ = list;
    return list;
}

std::size_t RankingService::playerCount() const {
    const std::shared_lock indexLock(indexMutex_);
    return index_.size();
}

bool RankingService::keyMatches(PlayerId id, const KeyHash& keyHash) {
    const auto stored = store_.keyHashOf(id);
    return stored && sameKeyHash(*stored, keyHash);
}

void RankingService::forgetRankingList() {
    const std::lock_guard listLock(listMutex_);
    rankingList_.reset();
}

}  // namespace rankd
