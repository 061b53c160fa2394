#pragma once
// The players in one SQLite file: WAL journal, synchronous=FULL (a commit that returned survives a
// crash of the process and of the machine), schema versioned by PRAGMA user_version. The WAL and its
// index are kept across stops, so that a restart on a full disk still serves reads.
#include <filesystem>
#include <string_view>

#include "storage/player_store.h"
#include "storage/sqlite_handle.h"

namespace rankd {

class SqlitePlayerStore final : public PlayerStore {
public:
    // Opens or creates the file and brings its schema up to date; throws StorageError when the file
    // cannot be used, including a schema newer than this program knows.
    explicit SqlitePlayerStore(const std::filesystem::path& file);
    SqlitePlayerStore(const SqlitePlayerStore&) = delete;
    SqlitePlayerStore& operator=(const SqlitePlayerStore&) = delete;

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
    void markSeen(PlayerId id) override;
    Deletion deletePlayer(PlayerId id, const KeyHash& keyHash) override;
    std::vector<PlayerId> forgetPlayersSeenBefore(WallSeconds cutoff, std::size_t limit) override;

private:
    // Opens the file, sets the journal and sync modes and applies the missing migrations.
    static SqliteConnection openConfigured(const std::filesystem::path& file);
    std::optional<PlayerId> idForKey(const KeyHash& keyHash);
    bool changedOneRow() const;

    SqliteConnection db_;
    SqliteStatement insertPlayer_;
    SqliteStatement selectIdByKey_;
    SqliteStatement selectKey_;
    SqliteStatement updateProfile_;
    SqliteStatement updateScore_;
    SqliteStatement selectRank_;
    SqliteStatement selectScores_;
    SqliteStatement selectTop_;
    SqliteStatement countPlayers_;
    SqliteStatement markSeen_;
    SqliteStatement deletePlayer_;
    SqliteStatement selectUnseen_;
};

}  // namespace rankd
