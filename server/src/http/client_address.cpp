/*
 * Works out which address a request counts under when proxies may stand in front, and tests
 * addresses against lists. parseForwardedAddress is the base of it all: it reduces the accepted
 * spellings to one standard text. AddressRanges compares the bytes of such addresses by prefix,
 * while TrustedProxies compares the texts and walks the forwarded entries back to the first
 * address it does not know. Bad configuration lists throw; bad request data gives an empty or
 * fallback result.
 */
#include "http/client_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <stdexcept>

namespace rankd {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Checks the form only, one to five digits; the value does not matter, as the port is dropped.
bool isPort(std::string_view text) {
    return !text.empty() && text.size() <= 5 &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Accepts an address alone, IPv4 with a port, or a bracketed address with or without one. Reading
// into bytes and printing them again gives equal addresses equal text, for example lower-case IPv6
// with its zeros shortened, which the string comparisons in TrustedProxies rely on.
std::optional<std::string> parseForwardedAddress(std::string_view entry) {
    entry = trimmed(entry);
    std::string_view host = entry;
    if (entry.starts_with('[')) {
        const std::size_t close = entry.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = entry.substr(1, close - 1);
        const std::string_view rest = entry.substr(close + 1);
        if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1)))) return std::nullopt;
    } else if (const std::size_t colon = entry.find(':');
               colon != std::string_view::npos && entry.find(':', colon + 1) == std::string_view::npos) {
        // One colon: IPv4 with a port (IPv6 has at least two, and takes brackets for a port).
        if (!isPort(entry.substr(colon + 1))) return std::nullopt;
        host = entry.substr(0, colon);
    }
    // Bounds what is copied next; the copy is needed because inet_pton wants a terminated string,
    // which a string_view does not promise.
    if (host.empty() || host.size() > INET6_ADDRSTRLEN) return std::nullopt;
    const std::string text(host);
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN];
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        return ::inet_ntop(AF_INET, bytes, out, sizeof out) ? std::optional<std::string>(out) : std::nullopt;
    }
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1) return std::nullopt;
    // The first 12 bytes of an IPv4 address written as IPv6 (::ffff:0:0/96). Such an address is
    // returned as plain IPv4, so a client seen through a dual-stack socket matches IPv4 entries.
    static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::equal(kMapped, kMapped + 12, bytes)) {
        return ::inet_ntop(AF_INET, bytes + 12, out, sizeof out) ? std::optional<std::string>(out)
                                                                 : std::nullopt;
    }
    return ::inet_ntop(AF_INET6, bytes, out, sizeof out) ? std::optional<std::string>(out) : std::nullopt;
}

namespace {

// The address's family (AF_INET or AF_INET6) and bytes; 0 when it is no address.
int addressBytes(std::string_view address, unsigned char bytes[16]) {
    const auto parsed = parseForwardedAddress(address);
    if (!parsed) return 0;
    if (::inet_pton(AF_INET, parsed->c_str(), bytes) == 1) return AF_INET;
    if (::inet_pton(AF_INET6, parsed->c_str(), bytes) == 1) return AF_INET6;
    return 0;
}

// Compares whole bytes first, then the remaining bits under a mask. For /20 that is 2 bytes and
// the mask 0xF0: third bytes 16 and 31 both give 16 and match, 32 does not. A prefix of 0 matches
// everything.
bool samePrefix(const unsigned char* a, const unsigned char* b, int bits) {
    const int whole = bits / 8;
    if (!std::equal(a, a + whole, b)) return false;
    // Also keeps a full /32 or /128 from reading the byte after the address.
    if (bits % 8 == 0) return true;
    const auto mask = static_cast<unsigned char>(0xFF << (8 - bits % 8));
    return (a[whole] & mask) == (b[whole] & mask);
}

}  // namespace

// Spaces around items and a comma at the end are accepted; an empty item before another one
// throws, like any other item that is no address.
AddressRanges::AddressRanges(std::string_view list) {
    while (!trimmed(list).empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const std::size_t slash = item.find('/');
        Range range;
        range.family = addressBytes(item.substr(0, slash), range.bytes);
        if (range.family == 0) throw std::invalid_argument("not an address range: " + std::string(item));
        // The family is the one after parsing, so an IPv4 address written in IPv6 form takes a
        // prefix of at most 32.
        const int bits = range.family == AF_INET ? 32 : 128;
        range.prefix = bits;
        if (slash != std::string_view::npos) {
            const std::string_view prefix = item.substr(slash + 1);
            // At most three digits reach std::stoi, so it can neither fail nor overflow.
            if (prefix.empty() || prefix.size() > 3 ||
                prefix.find_first_not_of("0123456789") != std::string_view::npos ||
                std::stoi(std::string(prefix)) > bits) {
                throw std::invalid_argument("not an address range: " + std::string(item));
            }
            range.prefix = std::stoi(std::string(prefix));
        }
        ranges_.push_back(range);
    }
}

bool AddressRanges::contains(std::string_view address) const {
    unsigned char bytes[16];
    const int family = addressBytes(address, bytes);
    if (family == 0) return false;
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
        // The family is compared first because IPv4 fills only 4 of the 16 bytes; with its prefix
        // at most 32, the rest is never read.
        return range.family == family && samePrefix(range.bytes, bytes, range.prefix);
    });
}

TrustedProxies::TrustedProxies(std::string_view list) {
    while (!trimmed(list).empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = trimmed(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        const auto address = parseForwardedAddress(item);
        // The parser would accept brackets and drop a port without a word; here they are refused,
        // because an entry names a host and not a connection.
        if (!address || item.find_first_of("[]") != std::string_view::npos ||
            (item.find(':') != std::string_view::npos && item.find(':') == item.rfind(':'))) {
            throw std::invalid_argument("not an address: " + std::string(item));
        }
        proxies_.push_back(*address);
    }
}

// Compares text, so the address must already be in the form parseForwardedAddress returns;
// clientOf sees to that.
bool TrustedProxies::contains(std::string_view address) const {
    for (const std::string& proxy : proxies_) {
        if (proxy == address) return true;
    }
    return false;
}

std::string TrustedProxies::clientOf(std::string_view peer,
                                     const std::vector<std::string_view>& forwardedFor) const {
    const auto peerAddress = parseForwardedAddress(peer);
    const std::string self = peerAddress ? *peerAddress : std::string(peer);
    // Anyone can send the forwarded header, so it is read only when the direct peer is a listed
    // proxy.
    if (!contains(self)) return self;
    // Goes from the last entry to the first, since a proxy appends the address it was called from.
    // With P and Q listed, peer P and "a, b, Q", Q is skipped and b returned; a is not considered,
    // because the client could have written it.
    for (auto field = forwardedFor.rbegin(); field != forwardedFor.rend(); ++field) {
        std::string_view rest = *field;
        while (true) {
            const std::size_t comma = rest.rfind(',');
            const std::string_view entry = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
            if (!trimmed(entry).empty()) {
                const auto address = parseForwardedAddress(entry);
                if (!address) return self;  // nobody can say who stands behind a broken entry
                if (!contains(*address)) return *address;
            }
            if (comma == std::string_view::npos) break;
            rest = rest.substr(0, comma);
        }
    }
    // Reached when the entries are empty or all listed proxies; the peer then counts as the
    // client.
    return self;
}

}  // namespace rankd
