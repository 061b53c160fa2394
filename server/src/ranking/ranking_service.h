#pragma once
// The service's rules, apart from HTTP: players, their keys, scores, ranks, the ranking list and photos.
//
// Thread-safe. Writes are acknowledged only after the store committed them; the leaderboard follows
// each committed write. Calls into the store are serialised, except with a store that takes
// concurrent calls and a shared board (PostgreSQL and Redis): there commits overlap, scores
// submitted together are committed together (score_batcher), and only each player's own writes are
// kept in order (commit and board write together). Ranks come from the leaderboard
// (from memory in O(log n) with the in-process index); with an unshared board the ranking list is built once
// and kept until a write could change it, with a shared one it is read from the store each time.
#include <boost/asio/any_io_executor.hpp>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "ranking/country_names.h"
#include "ranking/leaderboard.h"
#include "ranking/score_batcher.h"
#include "storage/photo_store.h"
#include "storage/player_store.h"

namespace rankd {

inline constexpr std::size_t kListedPlayers = 100;

enum class Access { granted, refused };

// Where an answer that waits for something is finished: the connection's event loop, and the threads
// for work that may block (storage).
struct AnswerPlaces {
    boost::asio::any_io_executor loop;
    boost::asio::any_io_executor storageWork;
};

struct PhotoAnswer {
    Access access = Access::refused;
    std::optional<std::string> jpeg;  // nothing when granted but the player has no photo
};

// The ranking list's JSON; `stale` when the storage did not answer and this is the last one read.
struct RankingList {
    std::shared_ptr<const std::string> json;
    bool stale = false;
};

// Whether the storage and the ranking answer now.
struct ServiceHealth {
    bool storage = false;
    bool ranking = false;
    bool rankingComplete = false;  // ranks come from the ranking, not from the storage
};

class RankingService {
public:
    // Loads `board` from every player in `store` (when it needs it).
    RankingService(PlayerStore& store, PhotoStore& photos, Leaderboard& board, const CountryNames& countries);

    // A new player, or the one already registered with this key (registration repeated after a lost
    // answer gets the same id back).
    PlayerId registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash);
    // `refused` when the player does not exist or the key is not theirs; nothing changes then.
    Access updateProfile(PlayerId id, const KeyHash& keyHash, const PlayerProfile& profile);
    Access submitScore(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached);
    Access savePhoto(PlayerId id, const KeyHash& keyHash, std::string_view jpeg);
    PhotoAnswer loadPhoto(PlayerId id, const KeyHash& keyHash);
    // Removes the player, the photo and the rank when the key is the player's; `granted` also when
    // there is no such player (deleted before), `refused`, with nothing changed, when the key is
    // another's.
    Access deletePlayer(PlayerId id, const KeyHash& keyHash);
    // Removes every player last seen before `cutoff` as deletePlayer does; returns how many.
    std::size_t forgetPlayersSeenBefore(WallSeconds cutoff);

    // 1 + the number of players with a higher total score; nothing for an unknown player.
    std::optional<std::uint64_t> rankOf(PlayerId id);
    // The same without waiting on `places.loop`: `done` runs there (at once with a board in memory),
    // with the rank, or with the storage failure that kept it from one.
    using RankDone = std::function<void(std::optional<std::uint64_t> rank, std::exception_ptr failure)>;
    void askRank(PlayerId id, const AnswerPlaces& places, RankDone done);
    bool rankMayWait() const { return board_.shared(); }
    // The JSON ranking list of the best kListedPlayers players. With a shared board it is read from
    // the store each time; when the store does not answer, the last one read is given, marked stale
    // (throws StorageError only when there has been none).
    RankingList rankingList();
    std::size_t playerCount();
    // One small round trip to each (may block).
    ServiceHealth health();

private:
    static constexpr std::size_t kPlayerStripes = 1024;

    // storeMutex_ held, unless the store takes concurrent calls (then an empty lock).
    std::unique_lock<std::mutex> lockStore();
    std::mutex& playerMutex(PlayerId id) {
        return playerMutexes_[static_cast<std::size_t>(id) % kPlayerStripes];
    }
    std::optional<std::uint64_t> storeRank(PlayerId id);
    // Both need storeMutex_ held.
    bool keyMatches(PlayerId id, const KeyHash& keyHash);
    void forgetRankingList();
    // Whether a player with `score` may stand on the ranking list (unshared boards only).
    bool mayBeListed(Score score) { return board_.rankOfScore(score) <= kListedPlayers; }

    PlayerStore& store_;
    PhotoStore& photos_;
    Leaderboard& board_;
    const CountryNames& countries_;

    const bool serial_;      // calls into store_ one at a time, under storeMutex_
    std::mutex storeMutex_;  // every call into store_ when serial_; lock it before the one below
    std::array<std::mutex, kPlayerStripes> playerMutexes_;  // when not serial_: a player's write in order
    ScoreBatcher batcher_;                                  // when not serial_
    std::mutex listMutex_;
    std::shared_ptr<const std::string> rankingList_;   // null until built, and after a change
    std::shared_ptr<const std::string> lastListRead_;  // shared boards: for when the store is away
};

}  // namespace rankd
