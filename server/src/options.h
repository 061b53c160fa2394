#pragma once
// The command line.
//
//   wordlark-rankd --data DIR [--listen HOST:PORT] [--base-path /PATH/] [--threads N] [--web DIR]
//   wordlark-rankd --data DIR --seed-players COUNT [--seed NUMBER]     (bulk loader, then exits)
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace rankd {

inline constexpr std::string_view kDefaultHost = "127.0.0.1";
inline constexpr int kDefaultPort = 8080;
inline constexpr std::size_t kMaxThreads = 1024;
inline constexpr std::size_t kMaxSeedPlayers = 100'000'000;

struct Options {
    std::string host{kDefaultHost};
    int port = kDefaultPort;
    std::filesystem::path dataDir;
    std::string basePath = "/";
    std::size_t threads = 0;  // 0: chosen from the number of cores
    std::filesystem::path webDir;  // empty: no web page
    std::optional<std::size_t> seedPlayers;
    std::uint64_t seed = 1;
    bool help = false;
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
