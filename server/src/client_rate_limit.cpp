/*
 * Limits requests per client with refilling buckets kept in one table. allow and retryAfter both
 * take mutex_ and then call bucketOf, which finds or creates the bucket and refills it for the
 * time passed. There is no background work: refilling and cleaning up happen only inside these
 * calls.
 */
#include "client_rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>

namespace rankd {

std::string clientKey(std::string_view address) {
    if (address.find(':') == std::string_view::npos) return std::string(address);
    const std::string text(address);
    unsigned char bytes[16];
    // Text with a colon that does not parse as IPv6 is its own key. 2001:db8:1:2::5 becomes
    // "2001:0db8:0001:0002::/64".
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return prefix;
}

ClientRateLimit::ClientRateLimit(std::size_t perWindow, Clock::duration window, std::size_t maxClients)
    : capacity_(static_cast<double>(perWindow)),
      perSecond_(static_cast<double>(perWindow) / std::chrono::duration<double>(window).count()),
      maxClients_(maxClients) {}

ClientRateLimit::Bucket* ClientRateLimit::bucketOf(std::string_view client, Clock::time_point now) {
    const std::string key = clientKey(client);
    auto found = buckets_.find(key);
    if (found == buckets_.end()) {
        if (buckets_.size() >= maxClients_) forgetFullBuckets(now);
        if (buckets_.size() >= maxClients_) return nullptr;
        found = buckets_.emplace(key, Bucket{capacity_, now}).first;
    }
    Bucket& bucket = found->second;
    // Callers read the clock before the lock, so `now` may be older than the last update; the
    // bucket then stays as it is. At 300 requests per hour it gains one every 12 seconds.
    if (now > bucket.updated) {
        const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.requests = std::min(capacity_, bucket.requests + elapsed * perSecond_);
        bucket.updated = now;
    }
    return &bucket;
}

// A bucket that would be full by `now` equals a newly created one, so dropping it changes no
// client's allowance. Walks the whole table, with mutex_ held by the caller.
void ClientRateLimit::forgetFullBuckets(Clock::time_point now) {
    std::erase_if(buckets_, [&](const auto& entry) {
        const double elapsed = std::chrono::duration<double>(now - entry.second.updated).count();
        return entry.second.requests + elapsed * perSecond_ >= capacity_;
    });
}

bool ClientRateLimit::allow(std::string_view client, Clock::time_point now) {
    if (capacity_ == 0) return true;
    const std::lock_guard lock(mutex_);
    Bucket* bucket = bucketOf(client, now);
    if (bucket == nullptr) return true;
    if (bucket->requests < 1) return false;
    bucket->requests -= 1;
    return true;
}

ClientRateLimit::Clock::duration ClientRateLimit::retryAfter(std::string_view client, Clock::time_point now) {
    if (capacity_ == 0) return Clock::duration::zero();
    const std::lock_guard lock(mutex_);
    const Bucket* bucket = bucketOf(client, now);
    if (bucket == nullptr || bucket->requests >= 1) return Clock::duration::zero();
    // With 0.25 requests left and 300 per hour, the missing 0.75 takes 9 seconds.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>((1 - bucket->requests) / perSecond_));
}

}  // namespace rankd
