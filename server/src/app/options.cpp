/*
 * Turns the process's arguments into an Options value or a single error message, and builds the
 * help text. parseOptions walks the arguments once from left to right, checks a value's form or
 * range before storing it where the flag has such rules, and returns at the first problem. Rules
 * that tie several flags together are checked after the loop, because flags may come in any order.
 * The helpers for the listen address and the base path keep no state and can be called on their
 * own.
 */
#include "app/options.h"

#include <algorithm>
#include <array>

#include "http/client_address.h"
#include "http/http_front.h"
#include "http/request_router.h"
#include "protocol/player_fields.h"

namespace rankd {
namespace {
// The largest 16-bit port number, so a port that passes the range check also fits the int it is
// cast to.
constexpr int kMaxPort = 65535;
// Flags that are followed by a value. parseOptions looks here before it reads the next argument,
// so an unknown flag at the end is reported as unknown and not as lacking a value. A new flag
// needs both an entry here and a branch in parseOptions; with only one of them it is refused as
// unknown. --help, -h and --version take no value and are handled before the lookup.
constexpr auto kValueFlags = std::to_array<std::string_view>({"--listen",
                                                              "--data",
                                                              "--storage",
                                                              "--ranking",
                                                              "--web",
                                                              "--base-path",
                                                              "--threads",
                                                              "--max-connections",
                                                              "--registrations-per-hour",
                                                              "--uploads-per-hour",
                                                              "--idle-seconds",
                                                              "--forget-after-days",
                                                              "--photo-quota-mb",
                                                              "--trusted-proxy",
                                                              "--seed-players",
                                                              "--seed",
                                                              "--log-file",
                                                              "--trusted-range",
                                                              "--trusted-range-factor",
                                                              "--metrics-from"});
}  // namespace

// Writes host and port only after both parts have passed, so a failed call leaves the caller's
// values as they were. The host is checked for being non-empty and, outside brackets, free of
// colons; whether it names a real address is not decided here.
bool parseListenAddress(std::string_view text, std::string& host, int& port) {
    std::string_view hostPart;
    std::string_view portPart;
    if (text.starts_with('[')) {
        // Searching for the pair "]:" makes the port mandatory: "[::1]" alone fails. In "[::1]:80"
        // close is 4, so the host is the 3 characters from index 1, "::1", and the port text
        // starts at index 6.
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        // Splits at the last colon so that a bare IPv6 address leaves a colon in the host part and
        // is refused below. Without that check "::1" would be read as host ":" with port 1.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
        if (hostPart.find(':') != std::string_view::npos) return false;  // IPv6 needs brackets
    }
    const auto number = parseDecimal(portPart, 0, kMaxPort);
    // An empty host, as in ":8080", is refused; there is no shorthand for listening on every
    // interface.
    if (hostPart.empty() || !number) return false;
    host = std::string(hostPart);
    port = static_cast<int>(*number);
    return true;
}

bool isValidBasePath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.back() != '/') return false;
    // Explicit ranges keep the answer independent of the locale, unlike std::isalnum. '%', '?',
    // '#' and spaces are not in the set, so a percent-encoded path is refused.
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~' || c == '/';
    };
    if (!std::all_of(path.begin(), path.end(), allowed)) return false;
    // The root has no segments to check.
    if (path == "/") return true;
    std::size_t start = 1;
    while (start < path.size()) {
        // The find cannot miss, because the path is known to end with '/' and start is still
        // inside it. For "/a/b/" the segments are "a" (1 to 2) and "b" (3 to 4), then start is 5
        // and the loop ends. For "//" the first segment is empty and the path is refused.
        const std::size_t end = path.find('/', start);
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Most defaults are printed from their constants and follow them when they change. The listen
// address, the base path and the seed are written out in the text, so a change to those in Options
// needs the same change here.
std::string usage() {
    const auto number = [](auto value) { return std::to_string(value); };
    return "usage: wordlark-rankd --data DIR [--listen HOST:PORT] [--base-path /PATH/] [--threads N]\n"
           "                      [--web DIR] [--max-connections N] [--registrations-per-hour N]\n"
           "                      [--uploads-per-hour N] [--photo-quota-mb N] [--trusted-proxy ADDRESS]\n"
           "                      [--trusted-range CIDR] [--trusted-range-factor N] [--metrics-from CIDR]\n"
           "                      [--idle-seconds N] [--forget-after-days N] [--log-file FILE]\n"
           "       wordlark-rankd --storage postgres://... --ranking redis://HOST:PORT [options but --data]\n"
           "       wordlark-rankd --data DIR --seed-players COUNT [--seed NUMBER]\n"
           "       wordlark-rankd --storage postgres://... --ranking redis://... --seed-players COUNT\n"
           "       wordlark-rankd --help | --version\n"
           "  --listen      address to serve on (default 127.0.0.1:8080; port 0 picks a free port)\n"
           "  --data        folder for the database and the photos (created when missing)\n"
           "  --storage, --ranking  players and photos in PostgreSQL, the ranking in Redis (both, or "
           "neither)\n"
           "  --base-path   folder part of every address (default /)\n"
           "  --threads     event threads (default: one per core the process may run on), and as many\n"
           "                storage threads, or 32 per event thread with --storage\n"
           "  --web         folder of the web page, served under the base path beside the protocol\n"
           "  --max-connections  open connections at most; more get 503 (default " +
           number(kDefaultMaxConnections) +
           ", less when the descriptor limit is lower)\n"
           "  --registrations-per-hour, --uploads-per-hour  per client address (default " +
           number(kDefaultRegistrationsPerHour) + " and " + number(kDefaultUploadsPerHour) +
           "; 0: no limit)\n"
           "  --photo-quota-mb  room for all photos together (default " +
           number(kDefaultPhotoQuotaMegabytes) +
           ")\n"
           "  --trusted-proxy  addresses of proxies in front whose X-Forwarded-For names the client\n"
           "  --trusted-range  address ranges (CIDR, comma-separated) whose clients get higher limits\n"
           "  --trusted-range-factor  how many times the limits those ranges get (default " +
           number(kDefaultTrustedRangeFactor) +
           ")\n"
           "  --metrics-from  address ranges that may read /metrics, directly (default " +
           std::string(kDefaultMetricsFrom) +
           ")\n"
           "  --idle-seconds  how long a kept-alive connection may wait for its next request (default " +
           number(kDefaultIdleSeconds) +
           ")\n"
           "  --forget-after-days  players not seen for this many days are removed, checked at start and "
           "daily (default " +
           number(kDefaultForgetAfterDays) +
           ")\n"
           "  --log-file    write the log to FILE instead of stderr; SIGHUP opens it again (rotation)\n"
           "  --seed-players  add COUNT generated players in bulk and exit (for load tests)\n"
           "  --seed        the generator's seed for --seed-players (default 1)\n"
           "  --version     print the version and the storage schema versions\n";
}

// An option given twice keeps its last value, except for the address lists, which grow. An empty
// span skips the loop and ends in the error about --data.
std::variant<Options, OptionsError> parseOptions(std::span<const char* const> args) {
    Options options;
    // Starts at 1 because args[0] is the program's name.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        // Returning here skips the checks after the loop, so --help works without --data.
        // Arguments after it are not looked at, but a mistake before it is still reported first.
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            return options;
        }
        if (flag == "--version") {
            options.version = true;
            return options;
        }
        if (std::find(kValueFlags.begin(), kValueFlags.end(), flag) == kValueFlags.end()) {
            return OptionsError{"unknown option " + std::string(flag) + " (--help lists them)"};
        }
        if (i + 1 >= args.size()) return OptionsError{"missing value after " + std::string(flag)};
        // Takes the next argument as the value whatever it looks like: "--data --web" makes
        // "--web" the folder. The extra step of i keeps the loop from reading the value as a flag.
        const std::string_view value = args[++i];
        if (flag == "--listen") {
            if (!parseListenAddress(value, options.host, options.port)) {
                return OptionsError{"--listen wants HOST:PORT, got " + std::string(value)};
            }
        } else if (flag == "--data") {
            // An empty value is stored and then counts as not given in the checks after the loop.
            options.dataDir = std::string(value);
        } else if (flag == "--storage") {
            // Only the scheme is checked here; the rest of the URL is stored as given.
            if (!value.starts_with("postgres://") && !value.starts_with("postgresql://")) {
                return OptionsError{"--storage wants postgres://..., got " + std::string(value)};
            }
            options.storageUrl = std::string(value);
        } else if (flag == "--ranking") {
            if (!value.starts_with("redis://") && !value.starts_with("redis+unix://")) {
                return OptionsError{"--ranking wants redis://HOST:PORT or redis+unix:///PATH, got " +
                                    std::string(value)};
            }
            options.rankingUrl = std::string(value);
        } else if (flag == "--web") {
            // An empty webDir stands for no web page, so an empty value is refused and cannot be
            // mistaken for leaving the flag out.
            if (value.empty()) return OptionsError{"--web wants a folder"};
            options.webDir = std::string(value);
        } else if (flag == "--base-path") {
            if (!isValidBasePath(value))
                return OptionsError{"--base-path wants a path like /rank/, got " + std::string(value)};
            options.basePath = std::string(value);
        } else if (flag == "--threads") {
            // Starts at 1 because 0 is the field's mark for one thread per core, which is had by
            // leaving the flag out.
            const auto number = parseDecimal(value, 1, kMaxThreads);
            if (!number)
                return OptionsError{"--threads wants a number from 1 to " + std::to_string(kMaxThreads)};
            options.threads = static_cast<std::size_t>(*number);
        } else if (flag == "--max-connections") {
            // 0 is refused here too: in Options it means that the cap is chosen from the
            // descriptor limit.
            const auto number = parseDecimal(value, 1, kMaxConnectionsLimit);
            if (!number) {
                return OptionsError{"--max-connections wants a number from 1 to " +
                                    std::to_string(kMaxConnectionsLimit)};
            }
            options.maxConnections = static_cast<std::size_t>(*number);
        } else if (flag == "--registrations-per-hour" || flag == "--uploads-per-hour") {
            // Here 0 is a real choice, no limit. Both flags share the range, and the conditional
            // below yields the field itself, so the assignment goes to the one that was named.
            const auto number = parseDecimal(value, 0, kMaxPerHour);
            if (!number)
                return OptionsError{std::string(flag) + " wants a number from 0 to " +
                                    std::to_string(kMaxPerHour)};
            (flag == "--uploads-per-hour" ? options.uploadsPerHour : options.registrationsPerHour) =
                static_cast<std::size_t>(*number);
        } else if (flag == "--idle-seconds") {
            const auto number = parseDecimal(value, 1, kMaxIdleSeconds);
            if (!number)
                return OptionsError{"--idle-seconds wants a number from 1 to " +
                                    std::to_string(kMaxIdleSeconds)};
            options.idleSeconds = static_cast<std::size_t>(*number);
        } else if (flag == "--forget-after-days") {
            // The upper bound is 100 * 366 = 36,600 days.
            const auto number = parseDecimal(value, 1, kMaxForgetAfterDays);
            if (!number)
                return OptionsError{"--forget-after-days wants a number from 1 to " +
                                    std::to_string(kMaxForgetAfterDays)};
            options.forgetAfterDays = static_cast<std::size_t>(*number);
        } else if (flag == "--photo-quota-mb") {
            // The cast turns the unsigned constant into a signed bound; its value, 2^30, fits
            // easily. Even as bytes the largest quota is 2^50, well within 64 bits.
            const auto number = parseDecimal(value, 1, static_cast<std::int64_t>(kMaxPhotoQuotaMegabytes));
            if (!number) return OptionsError{"--photo-quota-mb wants a number of megabytes"};
            options.photoQuotaMegabytes = static_cast<std::uint64_t>(*number);
        } else if (flag == "--trusted-proxy") {
            try {
                // The list is built only to test the text and then dropped; the string is what
                // gets stored. Text it cannot read arrives as std::invalid_argument, whose message
                // goes into the error.
                if (TrustedProxies(value).empty()) return OptionsError{"--trusted-proxy wants an address"};
            } catch (const std::invalid_argument& error) {
                return OptionsError{"--trusted-proxy wants addresses separated by commas, " +
                                    std::string(error.what())};
            }
            // Given more than once: each adds to the list.
            options.trustedProxy += (options.trustedProxy.empty() ? "" : ",") + std::string(value);
        } else if (flag == "--trusted-range" || flag == "--metrics-from") {
            try {
                if (AddressRanges(value).empty()) return OptionsError{std::string(flag) + " wants a range"};
            } catch (const std::invalid_argument& error) {
                return OptionsError{std::string(flag) +
                                    " wants ranges like 203.0.113.0/24, separated by commas, " +
                                    error.what()};
            }
            // A reference to the field, so both flags share the check and the joining below.
            std::string& list = flag == "--trusted-range" ? options.trustedRange : options.metricsFrom;
            list += (list.empty() ? "" : ",") + std::string(value);
        } else if (flag == "--trusted-range-factor") {
            const auto number = parseDecimal(value, 1, kMaxTrustedRangeFactor);
            if (!number)
                return OptionsError{"--trusted-range-factor wants a number from 1 to " +
                                    std::to_string(kMaxTrustedRangeFactor)};
            options.trustedRangeFactor = static_cast<std::size_t>(*number);
        } else if (flag == "--log-file") {
            // An empty logFile means stderr, so an empty name is refused.
            if (value.empty()) return OptionsError{"--log-file wants a file name"};
            options.logFile = std::string(value);
        } else if (flag == "--seed-players") {
            const auto number = parseDecimal(value, 1, kMaxSeedPlayers);
            if (!number)
                return OptionsError{"--seed-players wants a number from 1 to " +
                                    std::to_string(kMaxSeedPlayers)};
            // Setting the optional is what tells a seeding run from a serving one, so a count of 0
            // is not accepted.
            options.seedPlayers = static_cast<std::size_t>(*number);
        } else if (flag == "--seed") {
            // Seeds end at INT64_MAX, although the field could hold twice that range.
            const auto number = parseDecimal(value, 0, INT64_MAX);
            if (!number) return OptionsError{"--seed wants a number"};
            options.seed = static_cast<std::uint64_t>(*number);
        } else {
            // Reached only by a flag that is in kValueFlags but has no branch above.
            return OptionsError{"unknown option " + std::string(flag)};
        }
    }
    // True when exactly one of the two is given. The checks below rely on this and look at
    // storageUrl alone.
    if (options.storageUrl.empty() != options.rankingUrl.empty()) {
        // The bulk loader too: the players it adds must reach the ranking in Redis.
        return OptionsError{"--storage and --ranking go together"};
    }
    if (options.storageUrl.empty() && options.dataDir.empty()) return OptionsError{"--data DIR is required"};
    if (!options.storageUrl.empty() && !options.dataDir.empty()) {
        return OptionsError{"--data is for the SQLite store; with --storage, photos live in PostgreSQL"};
    }
    return options;
}

}  // namespace rankd
