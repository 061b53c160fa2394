#pragma once
// The players in PostgreSQL, the source of truth shared by several service instances. Every write
// is one statement that may safely run twice (registration by key, updates that set values), so a
// broken connection is retried once. Thread-safe: calls run at the same time on connections of their
// own, so commits overlap (PostgreSQL flushes waiting commits together). Schema versioned in table
// rankd_schema.
#include <string>

#include "storage/pg_connection.h"
#include "storage/player_store.h"

namespace rankd {

class PostgresPlayerStore final : public PlayerStore {
public:
    // Connects and brings the schema up to date; throws StorageError. At most `connections` at once.
    explicit PostgresPlayerStore(const std::string& conninfo, std::size_t connections = kDefaultConnections);

    static constexpr std::size_t kDefaultConnections = 16;

    static int schemaVersion();

    Registration registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) override;
    std::optional<KeyHash> keyHashOf(PlayerId id) override;
    bool updateProfile(PlayerId id, const PlayerProfile& profile) override;
    bool updateScore(PlayerId id, Score totalScore, int levelReached) override;
    // The key check and the update in one statement: one round trip.
    bool updateScoreWithKey(PlayerId id, const KeyHash& keyHash, Score totalScore, int levelReached) override;
    // All in one statement (one round trip, one commit).
    std::vector<bool> updateScoresWithKey(const std::vector<ScoreUpdate>& updates) override;
    bool concurrent() const override { return true; }
    std::optional<std::uint64_t> rankOf(PlayerId id) override;
    void forEachScore(const std::function<void(PlayerId, Score)>& visit) override;
    std::vector<ListedPlayer> topPlayers(std::size_t limit) override;
    std::size_t playerCount() override;
    void insertPlayers(const std::vector<SeedPlayer>& players) override;
    void markSeen(PlayerId id) override;
    Deletion deletePlayer(PlayerId id, const KeyHash& keyHash) override;
    std::vector<PlayerId> forgetPlayersSeenBefore(WallSeconds cutoff, std::size_t limit) override;

private:
    PgConnectionPool pool_;
};

}  // namespace rankd
