// wordlark-rankd: the ranking service of the Wordlark app.
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <variant>

#include "country_names.h"
#include "endpoints.h"
#include "http_front.h"
#include "options.h"
#include "process_limits.h"
#include "ranking_service.h"
#include "retention_sweep.h"
#include "seed_players.h"
#include "signal_watcher.h"
#include "storage_choice.h"
#include "web_folder.h"

namespace {

// Takes all rights from group and others: files come out as 0600 at most, folders as 0700.
constexpr mode_t kPrivateFiles = 077;
constexpr int kExitUsage = 2;
// With PostgreSQL a write waits on a commit over the network: more storage threads than event
// threads let commits overlap, and PostgreSQL flushes the waiting ones together.
constexpr std::size_t kStorageThreadsPerEventThreadWithPostgres = 32;

// An IPv6 host needs brackets before a port can follow: "::1" prints as "[::1]".
std::string printableHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int run(const rankd::Options& options) {
    // Event threads never wait (a rank from Redis is asked on the loop's own pipelined connection).
    const std::size_t threads = options.threads != 0 ? options.threads : rankd::usableCores();
    // With 4 event threads this gives 4 storage threads for local storage and 4 * 32 = 128 with a
    // storage URL.
    const std::size_t storageThreads =
        options.storageUrl.empty() ? threads : threads * kStorageThreadsPerEventThreadWithPostgres;
    rankd::Storage storage = rankd::openStorage(options, storageThreads);
    // Seeding ends the run here, before a port is bound or a sweep is made.
    if (options.seedPlayers) {
        rankd::seedPlayers(*storage.players, *options.seedPlayers, options.seed);
        std::cerr << "wordlark-rankd: " << storage.players->playerCount() << " players in "
                  << storage.description << "\n";
        return EXIT_SUCCESS;
    }

    // Declared outside the try, so that an empty set of names is left to work with when loading
    // fails.
    rankd::CountryNames countries;
    try {
        countries = rankd::CountryNames::load(std::string(rankd::kIsoCountryFile));
    } catch (const std::exception& error) {
        std::cerr << "wordlark-rankd: country names unavailable, rows go without them: " << error.what()
                  << "\n";
    }
    // Locals are destroyed in reverse order, so storage and service outlive the front and the
    // threads declared below, which use them.
    rankd::RankingService service(*storage.players, *storage.photos, *storage.board, countries);
    rankd::RetentionSweep forgetting(options.forgetAfterDays, [&service](rankd::WallSeconds cutoff) {
        return service.forgetPlayersSeenBefore(cutoff);
    });
    // Placed before bind(), so that an overdue sweep comes ahead of the first request.
    forgetting.runIfDue(rankd::systemWallSeconds());
    rankd::Endpoints endpoints(service);
    std::optional<rankd::WebFolder> web;
    if (!options.webDir.empty()) web.emplace(options.webDir);
    rankd::returnLargeBlocksToTheSystem();
    const std::size_t descriptors = rankd::raiseDescriptorLimit();
    const std::size_t cap = rankd::connectionCapFor(
        descriptors, options.maxConnections != 0 ? options.maxConnections : rankd::kDefaultMaxConnections);
    // Only a number that was asked for is reported when it is cut; the default is lowered without
    // a word, since maxConnections is 0 then.
    if (options.maxConnections > cap) {
        std::cerr << "wordlark-rankd: " << descriptors << " file descriptors allow " << cap
                  << " connections, not " << options.maxConnections << "\n";
    }
    rankd::HttpFront http(endpoints,
                          {options.host,
                           options.port,
                           options.basePath,
                           threads,
                           web ? &*web : nullptr,
                           cap,
                           {options.registrationsPerHour, options.uploadsPerHour, options.trustedProxy},
                           std::chrono::seconds(options.idleSeconds),
                           storageThreads});
    const int port = http.bind();
    // Prints the port that was really bound, which matters when port 0 was asked for. std::endl
    // flushes, so a program reading this through a pipe gets the line at once.
    std::cout << "listening on " << printableHost(options.host) << ":" << port << std::endl;
    std::cerr << "wordlark-rankd: " << service.playerCount() << " players in " << storage.description
              << ", base path " << options.basePath << ", at most " << cap << " connections\n";

    const rankd::RetentionThread daily(forgetting);
    // Declared after http because its callback refers to it: the watcher is destroyed first.
    // Started after bind(); a stop signal that came earlier is blocked and stays pending.
    const rankd::SignalWatcher signals([&http] { http.stop(); });
    if (!http.serve()) {
        std::cerr << "wordlark-rankd: serving failed\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the run opens its storage, since the mask applies only to files created
    // later.
    umask(kPrivateFiles);
    rankd::blockStopSignals();      // before any thread starts, so that only the watcher takes them
    std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the process

    const auto parsed = rankd::parseOptions({argv, static_cast<std::size_t>(argc)});
    if (const auto* error = std::get_if<rankd::OptionsError>(&parsed)) {
        std::cerr << "wordlark-rankd: " << error->message << "\n" << rankd::usage();
        return kExitUsage;
    }
    const auto& options = std::get<rankd::Options>(parsed);
    if (options.help) {
        std::cout << rankd::usage();
        return EXIT_SUCCESS;
    }
    try {
        // Startup failures, such as a port that can't be bound, arrive here as exceptions and
        // become one line and a failing exit code.
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "wordlark-rankd: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
