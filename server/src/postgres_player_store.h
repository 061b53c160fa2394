#pragma once
// The players in PostgreSQL, the source of truth shared by several service instances. Every write
// is one statement that may safely run twice (registration by key, updates that set values), so a
// broken connection is retried once. Schema versioned in table rankd_schema.
#include <string>

#include "pg_connection.h"
#include "player_store.h"

namespace rankd {

class PostgresPlayerStore final : public PlayerStore {
public:
    // Connects and brings the schema up to date; throws StorageError.
    explicit PostgresPlayerStore(const std::string& conninfo);

    static int schemaVersion();

    Registration registerPlayer(const PlayerProfile& profile, const KeyHash& keyHash) override;
    std::optional<KeyHash> keyHashOf(PlayerId id) override;
    bool updateProfile(PlayerId id, const PlayerProfile& profile) override;
    bool updateScore(PlayerId id, Score totalScore, int levelReached) override;
    std::optional<std::uint64_t> rankOf(PlayerId id) override;
    void forEachScore(const std::function<void(PlayerId, Score)>& visit) override;
    std::vector<ListedPlayer> topPlayers(std::size_t limit) override;
    std::size_t playerCount() override;
    void insertPlayers(const std::vector<SeedPlayer>& players) override;

private:
    PgConnection db_;
};

}  // namespace rankd
