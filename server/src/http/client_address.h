#pragma once
// Whose request it is, for the per-address limits: the connection's own address, or behind a trusted
// proxy (nginx) the client that proxy names in X-Forwarded-For.
//
// A proxy appends the address it received the request from to whatever X-Forwarded-For the request
// already had, which the client may have written itself. So the client is the rightmost entry that is
// not one of the trusted proxies (several may stand in a row); entries to its left are the client's
// own words. Each entry is parsed as an address (a port and brackets stripped: "203.0.113.9:4711",
// "[2001:db8::1]:443"), written back in one form, so a port or a spelling never makes a new client; an
// entry that is not an address counts as the proxy itself.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rankd {

// The address of one X-Forwarded-For entry in the form inet_ntop gives (IPv4-mapped IPv6 as IPv4);
// nothing when it is not an address.
std::optional<std::string> parseForwardedAddress(std::string_view entry);

// Address ranges in CIDR form ("10.0.0.0/8", "2001:db8::/32"; a bare address is its own range),
// separated by commas.
class AddressRanges {
public:
    // Throws std::invalid_argument for an entry that is no range.
    explicit AddressRanges(std::string_view list = {});
    bool empty() const { return ranges_.empty(); }
    // `address` as a connection or X-Forwarded-For gives it (IPv4-mapped IPv6 counts as IPv4).
    bool contains(std::string_view address) const;

private:
    struct Range {
        unsigned char bytes[16] = {};
        int family = 0;
        int prefix = 0;  // bits
    };
    std::vector<Range> ranges_;
};

class TrustedProxies {
public:
    // `list`: addresses separated by commas; throws std::invalid_argument for one that is not.
    explicit TrustedProxies(std::string_view list = {});
    bool empty() const { return proxies_.empty(); }
    bool contains(std::string_view address) const;

    // `forwardedFor`: the values of every X-Forwarded-For field of the request, in order.
    std::string clientOf(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const;

private:
    std::vector<std::string> proxies_;  // parsed
};

}  // namespace rankd
