/*
 * Turns the command line into an Options value or a message saying what is wrong with it.
 * parseOptions() walks the arguments in pairs of flag and value, checks each value as it is read
 * and stops at the first bad one. Rules that tie several options together wait until after the
 * loop, because flags may come in any order. The address and path checks are functions of their
 * own, and the help text is built by usage().
 */
#include "options.h"

#include <algorithm>

#include "client_address.h"
#include "player_fields.h"

namespace rankd {
namespace {
// Port numbers are 16 bits wide. 0 is accepted as well and asks for a free port.
constexpr int kMaxPort = 65535;
}

// host and port are written only once both parts have passed, so after a false return they still
// hold what they held before.
bool parseListenAddress(std::string_view text, std::string& host, int& port) {
    std::string_view hostPart;
    std::string_view portPart;
    if (text.starts_with('[')) {
        // "[::1]:8080" has "]:" at index 4, which gives the host "::1" and the port "8080".
        // Brackets without a port after them are refused.
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) return false;
        hostPart = text.substr(1, close - 1);
        portPart = text.substr(close + 2);
    } else {
        // Split at the last colon, so "::1:8080" leaves "::1" as its host and is turned down by
        // the colon test below.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) return false;
        hostPart = text.substr(0, colon);
        portPart = text.substr(colon + 1);
        if (hostPart.find(':') != std::string_view::npos) return false;  // IPv6 needs brackets
    }
    // An empty or non-numeric port gives no number, and an empty host is refused too: ":8080" does
    // not stand for all interfaces.
    const auto number = parseDecimal(portPart, 0, kMaxPort);
    if (hostPart.empty() || !number) return false;
    host = std::string(hostPart);
    port = static_cast<int>(*number);
    return true;
}

// The front joins this path directly with endpoint names, so it must end in a slash. It is also
// compared with both the decoded and the raw request path; the characters allowed here need no
// percent-encoding, so both forms agree.
bool isValidBasePath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.back() != '/') return false;
    const auto allowed = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '_' || c == '~' || c == '/';
    };
    if (!std::all_of(path.begin(), path.end(), allowed)) return false;
    if (path == "/") return true;
    std::size_t start = 1;
    // The last character is a slash, so find always succeeds. "/a/b/" gives "a" from 1 to 2 and
    // "b" from 3 to 4, then start is 5 and the loop ends; "/a//b/" fails on the empty segment at
    // 3. Clients resolve "." and ".." before sending, so a base path with them would not be
    // matched.
    while (start < path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Several defaults are put in from constants and follow them. Those for --listen, --base-path and
// --threads are written out in the text and have to be changed by hand.
std::string usage() {
    return "usage: wordlark-rankd --data DIR [--listen HOST:PORT] [--base-path /PATH/] [--threads N] [--web "
           "DIR]\n"
           "                      [--max-connections N] [--registrations-per-hour N] [--uploads-per-hour N]\n"
           "                      [--photo-quota-mb N] [--trusted-proxy ADDRESS] [--idle-seconds N]\n"
           "                      [--forget-after-days N]\n"
           "       wordlark-rankd --storage postgres://... --ranking redis://HOST:PORT [options but --data]\n"
           "       wordlark-rankd --data DIR --seed-players COUNT [--seed NUMBER]\n"
           "  --listen      address to serve on (default 127.0.0.1:8080; port 0 picks a free port)\n"
           "  --data        folder for the database and the photos (created when missing)\n"
           "  --storage, --ranking  players and photos in PostgreSQL, the ranking in Redis (both, or "
           "neither)\n"
           "  --base-path   folder part of every address (default /)\n"
           "  --threads     event threads, and as many for storage work (default: one per core, four with "
           "--ranking)\n"
           "  --max-connections  open connections at most; more get 503 (default: from the descriptor "
           "limit)\n"
           "  --web         folder of the web page, served under the base path beside the protocol\n"
           "  --registrations-per-hour, --uploads-per-hour  per client address (default " +
           std::to_string(kDefaultRegistrationsPerHour) + " and " + std::to_string(kDefaultUploadsPerHour) +
           "; 0: no limit)\n"
           "  --photo-quota-mb  room for all photos together (default " +
           std::to_string(kDefaultPhotoQuotaMegabytes) +
           ")\n"
           "  --trusted-proxy  address of a proxy in front whose X-Forwarded-For names the client\n"
           "  --idle-seconds  how long a kept-alive connection may wait for its next request (default " +
           std::to_string(kDefaultIdleSeconds) +
           ")\n"
           "  --forget-after-days  players not seen for this many days are removed, checked at start and "
           "daily (default " +
           std::to_string(kDefaultForgetAfterDays) +
           ")\n"
           "  --seed-players  add COUNT generated players in bulk and exit (for load tests)\n";
}

// args[0] is the program name and is skipped. An option given twice keeps its last value, except
// --trusted-proxy, which collects them.
std::variant<Options, OptionsError> parseOptions(std::span<const char* const> args) {
    Options options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view flag = args[i];
        // Tested before a value is looked for, since help takes none. Returning here also skips
        // the checks after the loop, so --help works without --data.
        if (flag == "--help" || flag == "-h") {
            options.help = true;
            return options;
        }
        // Comes before the flag is recognised, so an unknown flag at the very end is reported as
        // lacking a value. Whatever follows a flag is taken as its value, even when it starts with
        // dashes.
        if (i + 1 >= args.size()) return OptionsError{"missing value after " + std::string(flag)};
        const std::string_view value = args[++i];
        if (flag == "--listen") {
            if (!parseListenAddress(value, options.host, options.port)) {
                return OptionsError{"--listen wants HOST:PORT, got " + std::string(value)};
            }
        } else if (flag == "--data") {
            options.dataDir = std::string(value);
        } else if (flag == "--storage") {
            // Only the scheme is checked; the rest of the URL is left to whoever opens the
            // connection.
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
            // An empty webDir means no web page, so an empty value is refused rather than quietly
            // turning the page off.
            if (value.empty()) return OptionsError{"--web wants a folder"};
            options.webDir = std::string(value);
        } else if (flag == "--base-path") {
            if (!isValidBasePath(value))
                return OptionsError{"--base-path wants a path like /rank/, got " + std::string(value)};
            options.basePath = std::string(value);
        } else if (flag == "--threads") {
            // 0 is not accepted because it stands for "not given" in Options, where run() puts in
            // the number of cores.
            const auto number = parseDecimal(value, 1, kMaxThreads);
            if (!number)
                return OptionsError{"--threads wants a number from 1 to " + std::to_string(kMaxThreads)};
            options.threads = static_cast<std::size_t>(*number);
        } else if (flag == "--max-connections") {
            // As with --threads, 0 is kept for "not given" and makes run() use its default.
            const auto number = parseDecimal(value, 1, kMaxConnectionsLimit);
            if (!number) {
                return OptionsError{"--max-connections wants a number from 1 to " +
                                    std::to_string(kMaxConnectionsLimit)};
            }
            options.maxConnections = static_cast<std::size_t>(*number);
        } else if (flag == "--registrations-per-hour" || flag == "--uploads-per-hour") {
            // Here 0 is a valid choice and switches the limit off. Both flags share the range, and
            // the flag decides which field is set.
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
            const auto number = parseDecimal(value, 1, kMaxForgetAfterDays);
            if (!number)
                return OptionsError{"--forget-after-days wants a number from 1 to " +
                                    std::to_string(kMaxForgetAfterDays)};
            options.forgetAfterDays = static_cast<std::size_t>(*number);
        } else if (flag == "--photo-quota-mb") {
            const auto number = parseDecimal(value, 1, static_cast<std::int64_t>(kMaxPhotoQuotaMegabytes));
            if (!number) return OptionsError{"--photo-quota-mb wants a number of megabytes"};
            options.photoQuotaMegabytes = static_cast<std::uint64_t>(*number);
        } else if (flag == "--trusted-proxy") {
            try {
                // The list is built only to test it: a malformed entry throws and is reported now,
                // not once the service starts. The options keep the text itself.
                if (TrustedProxies(value).empty()) return OptionsError{"--trusted-proxy wants an address"};
            } catch (const std::invalid_argument& error) {
                return OptionsError{"--trusted-proxy wants addresses separated by commas, " +
                                    std::string(error.what())};
            }
            // Given more than once: each adds to the list.
            options.trustedProxy += (options.trustedProxy.empty() ? "" : ",") + std::string(value);
        } else if (flag == "--seed-players") {
            const auto number = parseDecimal(value, 1, kMaxSeedPlayers);
            if (!number)
                return OptionsError{"--seed-players wants a number from 1 to " +
                                    std::to_string(kMaxSeedPlayers)};
            options.seedPlayers = static_cast<std::size_t>(*number);
        } else if (flag == "--seed") {
            // The upper end is INT64_MAX although the field is unsigned, so the cast below can't
            // change the value.
            const auto number = parseDecimal(value, 0, INT64_MAX);
            if (!number) return OptionsError{"--seed wants a number"};
            options.seed = static_cast<std::uint64_t>(*number);
        } else {
            return OptionsError{"unknown option " + std::string(flag)};
        }
    }
    // Comparing the two empty() results is true when exactly one URL was given. --storage alone
    // still passes when seeding, which fills the player store and exits; --ranking alone does not.
    if (options.storageUrl.empty() != options.rankingUrl.empty() &&
        !(options.seedPlayers && !options.storageUrl.empty())) {
        return OptionsError{"--storage and --ranking go together"};
    }
    // Together with the next test this leaves exactly one home for the data: a folder or a storage
    // URL, never both and never neither.
    if (options.storageUrl.empty() && options.dataDir.empty()) return OptionsError{"--data DIR is required"};
    if (!options.storageUrl.empty() && !options.dataDir.empty()) {
        return OptionsError{"--data is for the SQLite store; with --storage, photos live in PostgreSQL"};
    }
    return options;
}

}  // namespace rankd
