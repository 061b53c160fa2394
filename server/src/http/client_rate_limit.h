#pragma once
// How often one client address may do something (register, upload) per time window: a bucket of
// `perWindow` requests per address that fills up again evenly over `window`. IPv6 addresses count by
// their /64 prefix, which is what one household or classroom is given. Thread-safe.
//
// Memory is bounded and the limit never fails open. Addresses live in a table of at most
// `maxClients` buckets, split into shards with a lock each; within a shard the buckets are kept in the
// order they were last used. A new address takes the place of the one used longest ago when that one
// has filled up again (then forgetting it loses nothing). When even that one has not, the table is
// full of addresses still spending, and the new address is counted under its network instead (the
// /16 of IPv4, the /48 of IPv6) in a second, smaller table of the same kind; when that one is full
// in the same way too, under one bucket shared by every address that found no room. So each request
// costs a few lookups, never a scan, and an address that floods the table only crowds newcomers
// into sharing a budget, never out of one.
#include <chrono>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rankd {

inline constexpr std::size_t kMaxTrackedClients = 100'000;
// Per client address and hour: generous enough for a school behind one address, reinstalls included.
inline constexpr std::size_t kDefaultRegistrationsPerHour = 300;
inline constexpr std::size_t kDefaultUploadsPerHour = 600;
// How many times those limits an address in a trusted range gets (--trusted-range-factor).
inline constexpr std::size_t kDefaultTrustedRangeFactor = 10;
inline constexpr std::size_t kMaxTrustedRangeFactor = 10'000;
// Addresses tracked for the trusted ranges: they are few.
inline constexpr std::size_t kMaxTrackedTrustedClients = 10'000;

class ClientRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // Whether a request may go, and if not, how long until it may.
    struct Decision {
        bool allowed = true;
        Clock::duration retryAfter{};
    };

    // `perWindow` 0: no limit.
    ClientRateLimit(std::size_t perWindow, Clock::duration window,
                    std::size_t maxClients = kMaxTrackedClients);
    ~ClientRateLimit();

    // Counts one request of `client` at `now` when its bucket has one left (nothing counted when not).
    Decision check(std::string_view client, Clock::time_point now);
    bool allow(std::string_view client, Clock::time_point now) { return check(client, now).allowed; }
    // How long until `client` may try again (0 when it may now); counts nothing.
    Clock::duration retryAfter(std::string_view client, Clock::time_point now);

private:
    struct Bucket {
        std::string key;
        double requests = 0;  // requests left
        Clock::time_point updated;
    };
    struct Shard {
        std::mutex mutex;
        std::list<Bucket> byUse;                                                  // least recently used first
        std::unordered_map<std::string_view, std::list<Bucket>::iterator> byKey;  // views of byUse's keys
    };
    // A sharded table of buckets, at most `capacity` of them.
    struct Table {
        Table(std::size_t capacity, std::size_t shards);
        std::vector<std::unique_ptr<Shard>> shards;
        std::size_t perShard;
        Shard& shardOf(std::string_view key);
    };
    enum class Found { counted, noRoom };

    // Counts the request in `key`'s bucket of `table` (made, full, when there is room); noRoom when
    // the table has none and forgetting its least used bucket would lose a count.
    Found countIn(Table& table, const std::string& key, Clock::time_point now, bool count,
                  Decision& decision);
    void refill(Bucket& bucket, Clock::time_point now) const;
    Decision spend(Bucket& bucket, bool count) const;

    double capacity_;
    double perSecond_;
    Table clients_;
    Table networks_;
    std::mutex sharedMutex_;
    Bucket shared_;  // for every address that found no room in either table
};

// The key an address is counted under: IPv4 as it is, IPv6 by its first four groups.
std::string clientKey(std::string_view address);
// The network a client is counted under when the table of addresses is full: IPv4's /16, IPv6's /48.
std::string networkKey(std::string_view address);

}  // namespace rankd
