#include "options.h"

#include <algorithm>

#include "player_fields.h"

namespace rankd {
namespace {
constexpr int kMaxPort = 65535;
}

bool parseListenAddress(std::string_view text, std::string& host, int& port) {
    std::string_view hostPart;
    std::string_view portPart;
    if (text.starts_with('[')) {
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
        if (hostPart.find(':') != std::string_view::npos) return false;  // IPv6 needs brackets
    }
    const auto number = parseDecimal(portPart, 0, kMaxPort);
    if (hostPart.empty() || !number) return false;
    host = std::string(hostPart);
    port = static_cast<int>(*number);
    return true;
}

bool isValidBasePath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.back() != '/') return false;
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_' || c == '~' || c == '/';
    };
    if (!std::all_of(path.begin(), path.end(), allowed)) return false;
    if (path == "/") return true;
    std::size_t start = 1;
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string usage() {
    return "usage: wordlark-rankd --data DIR [--listen HOST:PORT] [--base-path /PATH/] [--threads N] [--web DIR]\n"
           "       wordlark-rankd --data DIR --seed-players COUNT [--seed NUMBER]\n"
           "  --listen      address to serve on (default 127.0.0.1:8080; port 0 picks a free port)\n"
           "  --data        folder for the database and the photos (created when missing)\n"
           "  --base-path   folder part of every address (default /)\n"
           "  --threads     connections served at once (default: 4 per core, at least 64)\n"
           "  --web         folder of the web page, served under the base path beside the protocol\n"
           "  --seed-players  add COUNT generated players in bulk and exit (for load tests)\n";
}

std::variant<Options, OptionsError> parseOptions(std::span<const char* const> args) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            return options;
        }
        if (i + 1 >= args.size()) return OptionsError{"missing value after " + std::string(flag)};
        const std::string_view value = args[++i];
        if (flag == "--listen") {
            if (!parseListenAddress(value, options.host, options.port)) {
                return OptionsError{"--listen wants HOST:PORT, got " + std::string(value)};
            }
        } else if (flag == "--data") {
            options.dataDir = std::string(value);
        } else if (flag == "--web") {
            if (value.empty()) return OptionsError{"--web wants a folder"};
            options.webDir = std::string(value);
        } else if (flag == "--base-path") {
            if (!isValidBasePath(value)) return OptionsError{"--base-path wants a path like /rank/, got " + std::string(value)};
            options.basePath = std::string(value);
        } else if (flag == "--threads") {
            const auto number = parseDecimal(value, 1, kMaxThreads);
            if (!number) return OptionsError{"--threads wants a number from 1 to " + std::to_string(kMaxThreads)};
            options.threads = static_cast<std::size_t>(*number);
        } else if (flag == "--seed-players") {
            const auto number = parseDecimal(value, 1, kMaxSeedPlayers);
            if (!number) return OptionsError{"--seed-players wants a number from 1 to " + std::to_string(kMaxSeedPlayers)};
            options.seedPlayers = static_cast<std::size_t>(*number);
        } else if (flag == "--seed") {
            const auto number = parseDecimal(value, 0, INT64_MAX);
            if (!number) return OptionsError{"--seed wants a number"};
            options.seed = static_cast<std::uint64_t>(*number);
        } else {
            return OptionsError{"unknown option " + std::string(flag)};
        }
    }
    if (options.dataDir.empty()) return OptionsError{"--data DIR is required"};
    return options;
}

}  // namespace rankd
