#pragma once
// Where players live. The service talks to storage only through this interface, so that another
// database can stand behind it; every implementation must pass the storage tests.
//
// Calls are not thread-safe unless concurrent() says so; otherwise the service serialises them. A call that
// returns has committed its change durably; a call that throws StorageError has changed nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "storage/player.h"
#include "storage/player_key.h"

namespace rankd {

class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Registration {
    PlayerId id = 0;
    bool created = false;  // false: the key was registered before, and `id` is that player
};

struct ListedPlayer {
    PlayerId id = 0;
    PlayerProfile profile;
    Score totalScore = 0;
};

// A player written by the bulk loader.
struct SeedPlayer {
    PlayerProfile profile;
    KeyHash keyHash;
    Score totalScore = 0;
    int levelReached = kMinLevel;
};

// A score submission, to be applied only when the key is the player's.
struct ScoreUpdate {
    PlayerId id = 0;
    KeyHash keyHash;
    Score totalScore = 0;
    int levelReached = kMinLevel;
};

// What a deletion with a player's key did.
enum class Deletion {
    deleted,  // the player was there and is gone
    absent,   // there was no such player (deleted before, or never registered)
    refused,  // the key is not the player's; nothing changed
};

// Seconds since 1970 as the stores keep them (when a player was last seen).
using WallSeconds = std::int64_t;
using WallClock = std::function<WallSeconds()>;
WallSeconds systemWallSeconds();

class PlayerStore {
public:
    virtual ~PlayerStore() = default;

    // Every write that a player's key authorised (registration, profile, score) marks the player seen
    // at clock()'s time; so does markSeen(). The system clock unless a test sets another.
    void setClock(WallClock clock) { clock_ = std::move(clock); }
    WallSeconds now() const { return clock_(); }

    // A new player with total score 0 and level 1, or the player already registered with this key.
    virtual Registration registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) = 0;
    virtual std::optional<KeyHash> keyHashOf(PlayerId id) = 0;
    // False when there is no such player.
    virtual bool updateProfile(PlayerId id, const PlayerProfile& profile) = 0;
    virtual bool updateScore(PlayerId id, Score totalScore, int levelReached) = 0;
    // updateScore when `keyHash` is the player's; false, and nothing changed, when it is not.
    virtual bool updateScoreWithKey(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached) {
        const auto stored = keyHashOf(id);
        return stored && sameKeyHash(*stored, keyHash) && updateScore(id, totalScore, levelReached);
    }
    // Several of them at once, each as updateScoreWithKey: which were applied, in the same order. No
    // player appears twice. Committed together when the store can (PostgreSQL: one statement).
    virtual std::vector<bool> updateScoresWithKey(const std::vector<ScoreUpdate>& updates) {
        std::vector<bool> applied;
        for (const ScoreUpdate& update : updates)
            applied.push_back(
                updateScoreWithKey(update.id, update.keyHash, update.totalScore, update.levelReached));
        return applied;
    }
    // Whether calls may run at the same time (each on a connection of its own).
    virtual bool concurrent() const { return false; }
    // 1 + the number of players with a higher total score; nothing for an unknown player. (For when
    // no leaderboard can answer: it may cost a scan.)
    virtual std::optional<std::uint64_t> rankOf(PlayerId id) = 0;
    // Every player's id and total score, in no particular order.
    virtual void forEachScore(const std::function<void(PlayerId, Score)>& visit) = 0;
    // The best `limit` players: highest total score first, earlier registration first among equals.
    virtual std::vector<ListedPlayer> topPlayers(std::size_t limit) = 0;
    virtual std::size_t playerCount() = 0;
    // Adds all of `players` in one transaction (seen now).
    virtual void insertPlayers(const std::vector<SeedPlayer>& players) = 0;

    // A request authorised by the player's key that wrote nothing (a photo read or written).
    virtual void markSeen(PlayerId id) = 0;
    // Removes the player when `keyHash` is theirs, with everything the store holds of them (with
    // PostgreSQL that includes the photo and its share of the quota).
    virtual Deletion deletePlayer(PlayerId id, const KeyHash& keyHash) = 0;
    // Removes at most `limit` players last seen before `cutoff`, in one transaction, as deletePlayer
    // does; returns their ids.
    virtual std::vector<PlayerId> forgetPlayersSeenBefore(WallSeconds cutoff, std::size_t limit) = 0;

private:
    WallClock clock_ = systemWallSeconds;
};

}  // namespace rankd
