#pragma once
// How often one client address may do something (register, upload) per time window: a bucket of
// `perWindow` requests per address that fills up again evenly over `window`. IPv6 addresses count by
// their /64 prefix, which is what one household or classroom is given. Thread-safe.
//
// The table of addresses is bounded: when it is full, buckets that have filled up again are
// forgotten; if none has, a new address goes uncounted rather than being refused for others' sake.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace rankd {

inline constexpr std::size_t kMaxTrackedClients = 100'000;
// Per client address and hour: generous enough for a school behind one address, reinstalls included.
inline constexpr std::size_t kDefaultRegistrationsPerHour = 300;
inline constexpr std::size_t kDefaultUploadsPerHour = 600;

class ClientRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // `perWindow` 0: no limit.
    ClientRateLimit(std::size_t perWindow, Clock::duration window,
                    std::size_t maxClients = kMaxTrackedClients);

    // Counts one request of `client` at `now`; false when its bucket is empty (nothing counted then).
    bool allow(std::string_view client, Clock::time_point now);
    // How long until `client` may try again (0 when it may now).
    Clock::duration retryAfter(std::string_view client, Clock::time_point now);

private:
    struct Bucket {
        double requests = 0;  // requests left
        Clock::time_point updated;
    };
    // The bucket of `client` (created full), filled up to `now`; nullptr when the table is full.
    Bucket* bucketOf(std::string_view client, Clock::time_point now);
    void forgetFullBuckets(Clock::time_point now);

    double capacity_;
    double perSecond_;
    std::size_t maxClients_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The key an address is counted under: IPv4 as it is, IPv6 by its first four groups.
std::string clientKey(std::string_view address);

}  // namespace rankd
