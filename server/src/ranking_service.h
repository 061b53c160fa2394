#pragma once
// The service's rules, apart from HTTP: players, their keys, scores, ranks, the ranking list and photos.
//
// Thread-safe. Writes are serialised and acknowledged only after the store committed them; the rank
// index follows each committed write. Ranks are answered from memory in O(log n); the ranking list is
// built once and kept until a write could change it.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "country_names.h"
#include "photo_store.h"
#include "player_store.h"
#include "rank_index.h"

namespace rankd {

inline constexpr std::size_t kListedPlayers = 100;

enum class Access { granted, refused };

struct PhotoAnswer {
    Access access = Access::refused;
    std::optional<std::string> jpeg;  // nothing when granted but the player has no photo
};

class RankingService {
public:
    // Builds the rank index from every player in `store`.
    RankingService(PlayerStore& store, PhotoStore& photos, const CountryNames& countries);

    // A new player, or the one already registered with this key (registration repeated after a lost
    // answer gets the same id back).
    PlayerId registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash);
    // `refused` when the player does not exist or the key is not theirs; nothing changes then.
    Access updateProfile(PlayerId id, const KeyHash& keyHash, const PlayerProfile& profile);
    Access submitScore(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached);
    Access savePhoto(PlayerId id, const KeyHash& keyHash, std::string_view jpeg);
    PhotoAnswer loadPhoto(PlayerId id, const KeyHash& keyHash);

    // 1 + the number of players with a higher total score; nothing for an unknown player.
    std::optional<std::uint64_t> rankOf(PlayerId id) const;
    // The JSON ranking list of the best kListedPlayers players.
    std::shared_ptr<const std::string> rankingList();
    std::size_t playerCount() const;

private:
    // Both need storeMutex_ held.
    bool keyMatches(PlayerId id, const KeyHash& keyHash);
    void forgetRankingList();
    // Whether a player with `score` may stand on the ranking list; needs indexMutex_ held.
    bool mayBeListed(Score score) const { return index_.rankOfScore(score) <= kListedPlayers; }

    PlayerStore& store_;
    PhotoStore& photos_;
    const CountryNames& countries_;

    std::mutex storeMutex_;  // every call into store_; lock it before the two below
    mutable std::shared_mutex indexMutex_;
    RankIndex index_;
    std::mutex listMutex_;
    std::shared_ptr<const std::string> rankingList_;  // null until built, and after a change
};

}  // namespace rankd
