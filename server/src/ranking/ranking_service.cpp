/*
 * Checks keys, commits each change to the store and then brings the leaderboard, the photos and
 * the kept ranking list into line with it. Two modes run through the code: when serial_ is set,
 * store calls take turns under storeMutex_; otherwise they overlap and score submissions go
 * through the batcher. Locks are taken in the order player mutex, storeMutex_, listMutex_, and new
 * code must keep to it to avoid deadlock. An unshared board lets the list be kept until a write
 * may change it, whereas a shared one means reading it from the store each time.
 */
#include "ranking/ranking_service.h"

#include "common/error_log.h"

#include <boost/asio/post.hpp>

#include "ranking/ranking_json.h"

namespace rankd {

RankingService::RankingService(PlayerStore& store, PhotoStore& photos, Leaderboard& board,
                               const CountryNames& countries)
    : store_(store),
      photos_(photos),
      board_(board),
      countries_(countries),
      serial_(!store.concurrent() || !board.shared()),
      batcher_(store, board) {
    board_.load(store_);
    if (board_.shared()) {
        // A storage failure here does not stop the start. The service then has no list to fall
        // back on until a later read succeeds.
        try {
            rankingList();  // kept for an outage that comes before the first request for it
        } catch (const StorageError&) {}
    }
}

std::unique_lock<std::mutex> RankingService::lockStore() {
    // The empty lock owns no mutex. Callers must keep the result in a named variable, since a
    // temporary would unlock at once.
    return serial_ ? std::unique_lock(storeMutex_) : std::unique_lock<std::mutex>();
}

PlayerId RankingService::registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) {
    const auto storeLock = lockStore();
    const Registration registration = store_.registerPlayer(profile, keyHash);
    if (registration.created) {
        board_.addPlayer(registration.id);
        // A new player starts at 0 and can be listed only while fewer than 100 players score above
        // that: with 99 the list is dropped, with 100 it stays.
        if (!board_.shared() && mayBeListed(0)) forgetRankingList();
    }
    return registration.id;
}

Access RankingService::updateProfile(PlayerId id, const KeyHash& keyHash, const PlayerProfile& profile) {
    const auto storeLock = lockStore();
    if (!keyMatches(id, keyHash) || !store_.updateProfile(id, profile)) return Access::refused;
    // The list shows names, countries, genders and ages, so a profile change makes it outdated
    // when the player may be on it.
    if (!board_.shared()) {
        if (const auto score = board_.scoreOf(id); score && mayBeListed(*score)) forgetRankingList();
    }
    return Access::granted;
}

Access RankingService::submitScore(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached) {
    if (!serial_) {
        // Another write of this player waits until this one has reached the board too.
        const std::lock_guard playerLock(playerMutex(id));
        return batcher_.submit({id, keyHash, totalScore, levelReached}) ? Access::granted : Access::refused;
    }
    const std::lock_guard storeLock(storeMutex_);
    // Key check and update are one store call, so a refusal leaves the board and the list
    // untouched.
    if (!store_.updateScoreWithKey(id, keyHash, totalScore, levelReached)) return Access::refused;
    if (board_.shared()) {
        board_.setScore(id, totalScore);
        return Access::granted;
    }
    // Must be read before setScore overwrites it. A player falling from rank 50 to 300 changes the
    // list, although the new score alone would not show that.
    const auto previous = board_.scoreOf(id);
    // A player the board does not know counts as listed, which costs at worst one needless
    // rebuild.
    const bool wasListed = !previous || mayBeListed(*previous);
    board_.setScore(id, totalScore);
    if (wasListed || mayBeListed(totalScore)) forgetRankingList();
    return Access::granted;
}

Access RankingService::savePhoto(PlayerId id, const KeyHash& keyHash, std::string_view jpeg) {
    // Held through the write, so that a deletion of the player never leaves this photo behind.
    const std::lock_guard playerLock(playerMutex(id));
    {
        const auto storeLock = lockStore();
        if (!keyMatches(id, keyHash)) return Access::refused;
        store_.markSeen(id);
    }
    // Keys never change, so the check stays true while the file is written outside the lock.
    photos_.save(id, jpeg);
    return Access::granted;
}

PhotoAnswer RankingService::loadPhoto(PlayerId id, const KeyHash& keyHash) {
    {
        const auto storeLock = lockStore();
        // The default PhotoAnswer is a refusal without a photo.
        if (!keyMatches(id, keyHash)) return {};
        // A read is not refused because its player could not be marked as seen (a full disk): the next
        // write marks them.
        try {
            store_.markSeen(id);
        } catch (const StorageError& error) {
            logError(ErrorKind::storage, std::string(error.what()) + " (a photo read, sent all the same)");
        }
    }
    return {Access::granted, photos_.load(id)};
}

Access RankingService::deletePlayer(PlayerId id, const KeyHash& keyHash) {
    // The same mutex as in savePhoto: a save under way finishes before the photo is removed, and a
    // later one finds the key gone.
    const std::lock_guard playerLock(playerMutex(id));
    {
        const auto storeLock = lockStore();
        if (store_.deletePlayer(id, keyHash) == Deletion::refused) return Access::refused;
        // The next list is built from the store, where the player is already gone, so it can be
        // dropped before the board hears of the deletion.
        if (!board_.shared()) forgetRankingList();
    }
    // Also when the player was gone already: a deletion cut short before is finished here.
    photos_.remove(id);
    board_.removePlayer(id);
    return Access::granted;
}

std::size_t RankingService::forgetPlayersSeenBefore(WallSeconds cutoff) {
    // The store lock is released after each batch, so that other requests get their turn during a
    // long clean-up.
    constexpr std::size_t kBatch = 1000;
    std::size_t forgotten = 0;
    while (true) {
        std::vector<PlayerId> ids;
        {
            const auto storeLock = lockStore();
            ids = store_.forgetPlayersSeenBefore(cutoff, kBatch);
            if (!ids.empty() && !board_.shared()) forgetRankingList();
        }
        for (const PlayerId id : ids) {
            // Taken only after the store lock is released: savePhoto and deletePlayer lock the
            // other way round, player first, and holding both here could deadlock.
            const std::lock_guard playerLock(playerMutex(id));
            photos_.remove(id);
            board_.removePlayer(id);
        }
        forgotten += ids.size();
        // A batch that is not full means nothing is left. With 2500 players the batches are 1000,
        // 1000 and 500; with exactly 2000 a third, empty one ends the loop.
        if (ids.size() < kBatch) return forgotten;
    }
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
    return storeRank(id);
}

std::optional<std::uint64_t> RankingService::storeRank(PlayerId id) {
    const auto storeLock = lockStore();
    return store_.rankOf(id);
}

void RankingService::askRank(PlayerId id, const AnswerPlaces& places, RankDone done) {
    // The callback holds a plain `this`, so the service must outlive every answer still pending.
    board_.askRank(id, places.loop, [this, id, places, done = std::move(done)](BoardRank answer) {
        switch (answer.state) {
            case BoardRank::State::ranked:
                return done(answer.rank, nullptr);
            case BoardRank::State::unknownPlayer:
                return done(std::nullopt, nullptr);
            case BoardRank::State::unavailable:
                break;
        }
        // The store's count may take a while: off the event loop, and back to it with the answer.
        boost::asio::post(places.storageWork, [this, id, loop = places.loop, done] {
            std::optional<std::uint64_t> rank;
            std::exception_ptr failure;
            // An exception must not escape into the thread that runs storage work, so it is
            // carried to `done` as a value.
            try {
                rank = storeRank(id);
            } catch (...) {
                failure = std::current_exception();
            }
            // Posted back so that `done` runs on the connection's loop and not on the storage
            // thread.
            boost::asio::post(loop, [done, rank, failure] { done(rank, failure); });
        });
    });
}

RankingList RankingService::rankingList() {
    if (board_.shared()) {
        try {
            const auto storeLock = lockStore();
            auto list = std::make_shared<const std::string>(
                rankingJson(store_.topPlayers(kListedPlayers), countries_));
            // Locked only to swap the pointer, after the slow read and the JSON are finished.
            const std::lock_guard listLock(listMutex_);
            lastListRead_ = list;
            return {list, false};
        } catch (const StorageError& error) {
            std::shared_ptr<const std::string> last;
            {
                const std::lock_guard listLock(listMutex_);
                last = lastListRead_;
            }
            // Rethrows the StorageError being handled, as there is no earlier list to send.
            if (!last) throw;
            logError(ErrorKind::storage, std::string(error.what()) + " (the ranking list sent as last read)");
            return {last, true};
        }
    }
    {
        // The usual path: a kept list is handed out without waiting for storeMutex_.
        const std::lock_guard listLock(listMutex_);
        if (rankingList_) return {rankingList_, false};
    }
    // Writers forget the list while holding storeMutex_, so a list built under it is current.
    const std::lock_guard storeLock(storeMutex_);
    {
        // Looks again, because another thread may have built the list while this one waited for
        // storeMutex_.
        const std::lock_guard listLock(listMutex_);
        if (rankingList_) return {rankingList_, false};
    }
    auto list =
        std::make_shared<const std::string>(rankingJson(store_.topPlayers(kListedPlayers), countries_));
    const std::lock_guard listLock(listMutex_);
    rankingList_ = list;
    return {list, false};
}

ServiceHealth RankingService::health() {
    ServiceHealth health;
    try {
        const auto storeLock = lockStore();
        // The result is ignored; only whether the call throws matters.
        store_.keyHashOf(0);  // no such player: one indexed lookup
        health.storage = true;
    } catch (const StorageError&) {
        health.storage = false;
    }
    health.ranking = board_.answering();
    // complete() is asked only of a board that answers.
    health.rankingComplete = health.ranking && board_.complete();
    return health;
}

std::size_t RankingService::playerCount() {
    if (!board_.shared()) return board_.size();
    const auto storeLock = lockStore();
    return store_.playerCount();
}

bool RankingService::keyMatches(PlayerId id, const KeyHash& keyHash) {
    const auto stored = store_.keyHashOf(id);
    // An unknown player and a wrong key give the same false, so callers refuse both alike.
    return stored && sameKeyHash(*stored, keyHash);
}

void RankingService::forgetRankingList() {
    const std::lock_guard listLock(listMutex_);
    // Drops only this reference; replies still sending the old list keep its text alive.
    rankingList_.reset();
}

}  // namespace rankd
