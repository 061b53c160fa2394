/*
 * Opens the stores that the options select and hands them back in one Storage. An empty storageUrl
 * leads to the SQLite file, photo folder and in-process board, any other value to PostgreSQL with
 * the ranking in Redis. Both branches open the players first and return early for the bulk loader,
 * leaving photos and board null.
 */
#include "app/storage_choice.h"

#include <stdexcept>

#include "ranking/in_process_leaderboard.h"
#include "redis/redis_leaderboard.h"
#include "storage/folder_photo_store.h"
#include "storage/postgres_photo_store.h"
#include "storage/postgres_player_store.h"
#include "storage/sqlite_player_store.h"

namespace rankd {
namespace {
constexpr std::uint64_t kBytesPerMegabyte = 1024 * 1024;
// Blocking Redis connections kept per storage thread (score writes, and ranks when a loop cannot ask).
constexpr std::size_t kRedisConnectionsPerThread = 2;
}  // namespace

Storage openStorage(const Options& options, std::size_t threads) {
    Storage storage;
    // Options count in megabytes, the photo stores get bytes: 5 becomes 5 * 1048576 = 5242880.
    const std::uint64_t quota = options.photoQuotaMegabytes * kBytesPerMegabyte;
    const bool loaderOnly = options.seedPlayers.has_value();
    if (options.storageUrl.empty()) {
        // Comes first because the paths below are asked of it; as the first member of Storage it
        // is also destroyed last, after the stores.
        storage.dataDir.emplace(options.dataDir);
        storage.players = std::make_unique<SqlitePlayerStore>(storage.dataDir->databaseFile());
        storage.description = storage.dataDir->databaseFile().string() + ", schema version " +
                              std::to_string(SqlitePlayerStore::schemaVersion());
        if (loaderOnly) return storage;
        storage.photos = std::make_unique<FolderPhotoStore>(storage.dataDir->photoFolder(), quota);
        storage.board = std::make_unique<InProcessLeaderboard>();
        return storage;
    }
    storage.players = std::make_unique<PostgresPlayerStore>(options.storageUrl);
    storage.description =
        "PostgreSQL, schema version " + std::to_string(PostgresPlayerStore::schemaVersion());
    if (loaderOnly) return storage;
    // Parsed only past the loader's return, so a bulk load runs without a valid ranking URL.
    const auto redis = parseRedisUrl(options.rankingUrl);
    if (!redis) throw std::runtime_error("--ranking wants redis://HOST:PORT or redis+unix:///PATH");
    storage.photos = std::make_unique<PostgresPhotoStore>(options.storageUrl, quota);
    // The lambda keeps its own copy of the URL and so does not depend on how long options lives.
    const std::string url = options.storageUrl;
    storage.board = std::make_unique<RedisLeaderboard>(
        *redis, [url] { return std::make_unique<PostgresPlayerStore>(url); },
        threads * kRedisConnectionsPerThread);
    storage.description += ", ranking in Redis";
    return storage;
}

}  // namespace rankd
