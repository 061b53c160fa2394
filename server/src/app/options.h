#pragma once
// The command line.
//
//   wordlark-rankd --data DIR [--listen HOST:PORT] [--base-path /PATH/] [--threads N] [--web DIR]
//                  [--max-connections N] [--registrations-per-hour N] [--uploads-per-hour N]
//                  [--photo-quota-mb N] [--trusted-proxy ADDRESS] [--idle-seconds N]
//                  [--trusted-range CIDR] [--trusted-range-factor N] [--metrics-from CIDR]
//                  [--forget-after-days N] [--log-file FILE]
//   wordlark-rankd --storage postgres://... --ranking redis://... [the options above but --data]
//   wordlark-rankd --data DIR --seed-players COUNT [--seed NUMBER]     (bulk loader, then exits)
//   wordlark-rankd --storage postgres://... --ranking redis://... --seed-players COUNT [--seed NUMBER]
//   wordlark-rankd --help | --version
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "app/retention_sweep.h"
#include "http/client_rate_limit.h"

namespace rankd {

inline constexpr std::string_view kDefaultHost = "127.0.0.1";
inline constexpr int kDefaultPort = 8080;
inline constexpr std::size_t kMaxThreads = 256;
inline constexpr std::size_t kMaxConnectionsLimit = 1'000'000;
inline constexpr std::size_t kMaxPerHour = 1'000'000;
inline constexpr std::uint64_t kMaxPhotoQuotaMegabytes = 1ull << 30;
inline constexpr std::uint64_t kDefaultPhotoQuotaMegabytes = 4096;
inline constexpr std::size_t kMaxSeedPlayers = 100'000'000;
inline constexpr std::size_t kDefaultIdleSeconds = 5;
inline constexpr std::size_t kMaxIdleSeconds = 3600;
inline constexpr std::size_t kMaxForgetAfterDays = 100 * 366;

struct Options {
    std::string host{kDefaultHost};
    int port = kDefaultPort;
    std::filesystem::path dataDir;
    std::string storageUrl;  // "postgres://...": players and photos in PostgreSQL (with rankingUrl)
    std::string rankingUrl;  // "redis://...": the ranking in Redis
    std::string basePath = "/";
    std::size_t threads = 0;         // 0: one per core the process may run on
    std::size_t maxConnections = 0;  // 0: chosen from the file-descriptor limit
    std::size_t registrationsPerHour = kDefaultRegistrationsPerHour;  // per client address; 0: no limit
    std::size_t uploadsPerHour = kDefaultUploadsPerHour;
    std::uint64_t photoQuotaMegabytes = kDefaultPhotoQuotaMegabytes;
    std::string trustedProxy;
    std::string trustedRange;  // CIDR ranges whose clients get trustedRangeFactor times the limits
    std::size_t trustedRangeFactor = kDefaultTrustedRangeFactor;
    std::string metricsFrom;                        // empty: loopback only
    std::size_t idleSeconds = kDefaultIdleSeconds;  // a kept-alive connection's wait for its next request
    std::size_t forgetAfterDays = kDefaultForgetAfterDays;  // players not seen for longer are removed
    std::filesystem::path webDir;                           // empty: no web page
    std::optional<std::size_t> seedPlayers;
    std::uint64_t seed = 1;
    std::string logFile;  // empty: stderr
    bool help = false;
    bool version = false;
};

struct OptionsError {
    std::string message;
};

std::variant<Options, OptionsError> parseOptions(std::span<const char* const> args);
std::string usage();

// "HOST:PORT" or "[IPv6]:PORT"; PORT 0..65535.
bool parseListenAddress(std::string_view text, std::string& host, int& port);
// Starts and ends with '/', holds only letters, digits and -._~/ and no empty, "." or ".." segment.
bool isValidBasePath(std::string_view path);

}  // namespace rankd
