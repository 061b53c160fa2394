// wordlark-rankd: the ranking service of the Wordlark app.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <variant>

#include "app/options.h"
#include "app/process_limits.h"
#include "app/retention_sweep.h"
#include "app/seed_players.h"
#include "app/signal_watcher.h"
#include "app/storage_choice.h"
#include "common/error_log.h"
#include "common/request_log.h"
#include "http/http_front.h"
#include "http/web_folder.h"
#include "protocol/endpoints.h"
#include "ranking/country_names.h"
#include "ranking/ranking_service.h"
#include "redis/redis_leaderboard.h"
#include "storage/postgres_player_store.h"
#include "storage/sqlite_player_store.h"

namespace {

// Bits taken away from every new file: a file asked for with 0666 is created with 0600.
constexpr mode_t kPrivateFiles = 077;
constexpr int kExitUsage = 2;
// With PostgreSQL a write waits on a commit over the network: more storage threads than event
// threads let commits overlap, and PostgreSQL flushes the waiting ones together.
constexpr std::size_t kStorageThreadsPerEventThreadWithPostgres = 32;
// An instance started while PostgreSQL does not answer tries again, waiting longer each time.
constexpr std::chrono::milliseconds kFirstStorageRetry{250};
constexpr std::chrono::milliseconds kLongestStorageRetry{15'000};

// An IPv6 address has colons of its own, so it is bracketed to keep the port apart: ::1 with port
// 8080 prints as [::1]:8080.
std::string printableHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

std::string versionText() {
    return std::string("wordlark-rankd ") + RANKD_VERSION + " (SQLite schema version " +
           std::to_string(rankd::SqlitePlayerStore::schemaVersion()) + ", PostgreSQL schema version " +
           std::to_string(rankd::PostgresPlayerStore::schemaVersion()) + ")\n";
}

// The storage; with PostgreSQL, tried again with backoff until it answers (it may start after the
// service, or be down for a moment). Empty when a stop signal came meanwhile.
std::optional<rankd::Storage> openStorageWhenItAnswers(const rankd::Options& options, std::size_t threads) {
    auto wait = kFirstStorageRetry;
    while (true) {
        try {
            return rankd::openStorage(options, threads);
        } catch (const rankd::StorageError& error) {
            // Only a service on PostgreSQL waits. Without a storage URL, or when seeding, the
            // error goes up to main and ends the process.
            if (options.storageUrl.empty() || options.seedPlayers) throw;
            rankd::writeLogLine("wordlark-rankd: PostgreSQL does not answer, trying again in " +
                                std::to_string(wait.count()) + " ms: " + error.what());
        }
        // The pause also watches for a stop: the stop signals are blocked from the start of main,
        // so they would not end the process by themselves here.
        if (rankd::stopRequestedWithin(wait)) return std::nullopt;
        // Doubles up to the cap: 250, 500, 1000, 2000, 4000, 8000, then 15000 ms, since 16000 is
        // over it.
        wait = std::min(wait * 2, kLongestStorageRetry);
    }
}

// Adds the requested players and exits without serving. With a Redis ranking, that ranking is
// marked incomplete both before and after; options.seedPlayers must be set, which run checks.
int seed(const rankd::Options& options, rankd::Storage& storage) {
    const auto redis = options.rankingUrl.empty() ? std::nullopt : rankd::parseRedisUrl(options.rankingUrl);
    // Comes before the first player is written, so that a Redis out of reach leaves the storage as
    // it was. A URL that does not parse is refused the same way.
    if (!options.rankingUrl.empty() && (!redis || !rankd::markRankingIncomplete(*redis, true))) {
        rankd::writeLogLine("wordlark-rankd: Redis at " + options.rankingUrl +
                            " does not answer; nothing added, since its ranking would miss the players");
        return EXIT_FAILURE;
    }
    rankd::seedPlayers(*storage.players, *options.seedPlayers, options.seed);
    // Marked again now that all players are in, in case an instance rebuilt the ranking from only
    // part of them meanwhile. A failure here cannot undo the players, so the message says how to
    // force the rebuild.
    if (redis && !rankd::markRankingIncomplete(*redis)) {
        rankd::writeLogLine(
            "wordlark-rankd: the players are in PostgreSQL, but Redis stopped answering: "
            "its ranking is rebuilt once an instance finds it incomplete; delete the key "
            "wordlark:ranking:ready to make sure");
        return EXIT_FAILURE;
    }
    rankd::writeLogLine("wordlark-rankd: " + std::to_string(storage.players->playerCount()) + " players in " +
                        storage.description + (redis ? "; the ranking in Redis is rebuilt from them" : ""));
    return EXIT_SUCCESS;
}

// Builds the service from the storage upwards and serves until stopped. Later objects hold
// references to earlier ones, so the order of the declarations matters: they are destroyed in
// reverse, the threads first and the storage last.
int run(const rankd::Options& options) {
    // Event threads never wait (a rank from Redis is asked on the loop's own pipelined connection).
    const std::size_t threads = options.threads != 0 ? options.threads : rankd::usableCores();
    // With PostgreSQL, 8 event threads get 8 * 32 = 256 storage threads; without it, 8.
    const std::size_t storageThreads =
        options.storageUrl.empty() ? threads : threads * kStorageThreadsPerEventThreadWithPostgres;
    std::optional<rankd::Storage> opened = openStorageWhenItAnswers(options, storageThreads);
    if (!opened) return EXIT_SUCCESS;  // asked to stop before it could start
    rankd::Storage& storage = *opened;
    if (options.seedPlayers) return seed(options, storage);

    rankd::CountryNames countries;
    try {
        // When load throws, the assignment does not happen and countries stays empty, so a missing
        // list costs the names but not the service.
        countries = rankd::CountryNames::load(std::string(rankd::kIsoCountryFile));
    } catch (const std::exception& error) {
        rankd::writeLogLine(std::string("wordlark-rankd: country names unavailable, rows go without them: ") +
                            error.what());
    }
    rankd::RankingService service(*storage.players, *storage.photos, *storage.board, countries);
    rankd::RetentionSweep forgetting(options.forgetAfterDays, [&service](rankd::WallSeconds cutoff) {
        return service.forgetPlayersSeenBefore(cutoff);
    });
    // One sweep runs here before the port is bound and before the daily thread exists, so a
    // service that is restarted often still forgets players.
    forgetting.runIfDue(rankd::systemWallSeconds());
    rankd::Endpoints endpoints(service);
    std::optional<rankd::WebFolder> web;
    if (!options.webDir.empty()) web.emplace(options.webDir);
    rankd::returnLargeBlocksToTheSystem();
    const std::size_t descriptors = rankd::raiseDescriptorLimit();
    // A maxConnections of 0 means the default, and the descriptor limit may lower either number.
    const std::size_t cap = rankd::connectionCapFor(
        descriptors, options.maxConnections != 0 ? options.maxConnections : rankd::kDefaultMaxConnections);
    // Warns only about a number the operator gave: an unset 0 is never above the cap, so a lowered
    // default passes without this line.
    if (options.maxConnections > cap) {
        rankd::writeLogLine("wordlark-rankd: " + std::to_string(descriptors) + " file descriptors allow " +
                            std::to_string(cap) + " connections, not " +
                            std::to_string(options.maxConnections));
    }
    rankd::HttpFront http(
        endpoints,
        {options.host,
         options.port,
         options.basePath,
         threads,
         web ? &*web : nullptr,
         cap,
         {options.registrationsPerHour, options.uploadsPerHour, options.trustedProxy, options.trustedRange,
          options.trustedRangeFactor},
         std::chrono::seconds(options.idleSeconds),
         storageThreads,
         options.metricsFrom.empty() ? std::string(rankd::kDefaultMetricsFrom) : options.metricsFrom});
    const int port = http.bind();
    // Prints the port that bind returned, not the one in the options; std::endl flushes, so a
    // program reading this through a pipe sees it at once.
    std::cout << "listening on " << printableHost(options.host) << ":" << port << std::endl;
    rankd::writeLogLine("wordlark-rankd " RANKD_VERSION ": " + std::to_string(service.playerCount()) +
                        " players in " + storage.description + ", base path " + options.basePath +
                        ", at most " + std::to_string(cap) + " connections");

    const rankd::RetentionThread daily(forgetting);
    // Declared after http because its stop callback uses http: the watcher is destroyed first and
    // cannot outlive it.
    const rankd::SignalWatcher signals([&http] { http.stop(); }, [] { rankd::reopenLogFile(); });
    // Holds this thread while the service runs; the watcher's http.stop() is the way out, and
    // false means failure.
    if (!http.serve()) {
        rankd::writeLogLine("wordlark-rankd: serving failed");
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    umask(kPrivateFiles);
    rankd::blockStopSignals();      // before any thread starts, so that only the watcher takes them
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the process

    const auto parsed = rankd::parseOptions({argv, static_cast<std::size_t>(argc)});
    // Reported on stderr because the log file is itself an option and is not known yet. The
    // separate exit code tells a bad command line from a failure while running.
    if (const auto* error = std::get_if<rankd::OptionsError>(&parsed)) {
        std::cerr << "wordlark-rankd: " << error->message << "\n" << rankd::usage();
        return kExitUsage;
    }
    const auto& options = std::get<rankd::Options>(parsed);
    // Help and version are answered before any log or storage is opened; given both, help wins.
    if (options.help) {
        std::cout << rankd::usage();
        return EXIT_SUCCESS;
    }
    if (options.version) {
        std::cout << versionText();
        return EXIT_SUCCESS;
    }
    try {
        // Comes first in the block, so that what run logs, and an error caught below, go to the
        // chosen file.
        if (!options.logFile.empty()) rankd::logToFile(options.logFile);
        const rankd::ErrorCountWriter errorCounts;
        return run(options);
    } catch (const std::exception& error) {
        rankd::writeLogLine(std::string("wordlark-rankd: ") + error.what());
        return EXIT_FAILURE;
    }
}
