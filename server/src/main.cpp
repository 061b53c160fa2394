// wordlark-rankd: the ranking service of the Wordlark app.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <thread>
#include <variant>

#include "country_names.h"
#include "data_dir.h"
#include "endpoints.h"
#include "http_front.h"
#include "options.h"
#include "photo_store.h"
#include "ranking_service.h"
#include "seed_players.h"
#include "signal_watcher.h"
#include "sqlite_player_store.h"
#include "web_folder.h"

namespace {

constexpr mode_t kPrivateFiles = 077;
// A keep-alive connection holds its thread until it closes, so there are many more threads than cores.
constexpr std::size_t kMinThreads = 64;
constexpr std::size_t kThreadsPerCore = 4;
constexpr int kExitUsage = 2;

std::size_t defaultThreads() {
    return std::max<std::size_t>(kMinThreads, kThreadsPerCore * std::thread::hardware_concurrency());
}

std::string printableHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int run(const rankd::Options& options) {
    rankd::DataDir dataDir(options.dataDir);
    rankd::SqlitePlayerStore store(dataDir.databaseFile());
    if (options.seedPlayers) {
        rankd::seedPlayers(store, *options.seedPlayers, options.seed);
        std::cerr << "wordlark-rankd: " << store.playerCount() << " players in " << dataDir.databaseFile().string()
                  << "\n";
        return EXIT_SUCCESS;
    }

    rankd::PhotoStore photos(dataDir.photoFolder());
    rankd::CountryNames countries;
    try {
        countries = rankd::CountryNames::load(std::string(rankd::kIsoCountryFile));
    } catch (const std::exception& error) {
        std::cerr << "wordlark-rankd: country names unavailable, rows go without them: " << error.what() << "\n";
    }
    rankd::RankingService service(store, photos, countries);
    rankd::Endpoints endpoints(service);
    std::optional<rankd::WebFolder> web;
    if (!options.webDir.empty()) web.emplace(options.webDir);
    rankd::HttpFront http(endpoints, {options.host, options.port, options.basePath,
                                      options.threads != 0 ? options.threads : defaultThreads(),
                                      web ? &*web : nullptr});
    const int port = http.bind();
    std::cout << "listening on " << printableHost(options.host) << ":" << port << std::endl;
    std::cerr << "wordlark-rankd: " << service.playerCount() << " players, schema version "
              << rankd::SqlitePlayerStore::schemaVersion() << ", base path " << options.basePath << "\n";

    const rankd::SignalWatcher signals([&http] { http.stop(); });
    if (!http.serve()) {
        std::cerr << "wordlark-rankd: serving failed\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    umask(kPrivateFiles);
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
        return run(options);
    } catch (const std::exception& error) {
        std::cerr << "wordlark-rankd: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
