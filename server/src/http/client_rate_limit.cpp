/*
 * Meters requests with buckets that are refilled lazily: no timer runs, and a bucket's level is
 * worked out from the time passed when it is next looked at. check() and retryAfter() take the
 * same path, from the table keyed by address to the one keyed by network to the shared bucket, and
 * go a step further only when a table had no room, not when a bucket refused. A shard's mutex
 * guards its list and map together, and no two locks are held at once.
 */
#include "http/client_rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace rankd {
namespace {

constexpr std::size_t kMaxShards = 64;
constexpr std::size_t kClientsPerShardAtLeast = 1024;
// The table of networks holds this share of the table of addresses.
constexpr std::size_t kNetworksPerClients = 4;

// 10,000 clients get 9 shards and 100,000 reach the ceiling of 64; the floor of 1 keeps shardOf()
// from taking a remainder by zero.
std::size_t shardsFor(std::size_t capacity) {
    return std::clamp<std::size_t>(capacity / kClientsPerShardAtLeast, 1, kMaxShards);
}

}  // namespace

std::string clientKey(std::string_view address) {
    if (address.find(':') == std::string_view::npos) return std::string(address);
    const std::string text(address);
    unsigned char bytes[16];
    // inet_pton needs a terminated string, hence the copy. 2001:db8::1 becomes
    // 2001:0db8:0000:0000::/64; text with a colon that does not parse is its own key.
    if (::inet_pton(AF_INET6, text.c_str(), bytes) != 1) return text;
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", bytes[0], bytes[1],
                  bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return prefix;
}

std::string networkKey(std::string_view address) {
    const std::string text(address);
    unsigned char bytes[16];
    char prefix[48];
    if (::inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        std::snprintf(prefix, sizeof prefix, "%u.%u.0.0/16", bytes[0], bytes[1]);
        return prefix;
    }
    if (::inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        std::snprintf(prefix, sizeof prefix, "%02x%02x:%02x%02x:%02x%02x::/48", bytes[0], bytes[1], bytes[2],
                      bytes[3], bytes[4], bytes[5]);
        return prefix;
    }
    return "?";  // not an address: all such together
}

// Rounding down keeps the total within capacity: 100,000 over 64 shards is 1562 each, 99,968 in
// all.
ClientRateLimit::Table::Table(std::size_t capacity, std::size_t shardCount)
    : perShard(std::max<std::size_t>(1, capacity / shardCount)) {
    for (std::size_t i = 0; i < shardCount; ++i) shards.push_back(std::make_unique<Shard>());
}

ClientRateLimit::Shard& ClientRateLimit::Table::shardOf(std::string_view key) {
    return *shards[std::hash<std::string_view>{}(key) % shards.size()];
}

ClientRateLimit::ClientRateLimit(std::size_t perWindow, Clock::duration window, std::size_t maxClients)
    : capacity_(static_cast<double>(perWindow)),
      perSecond_(static_cast<double>(perWindow) / std::chrono::duration<double>(window).count()),
      clients_(maxClients, shardsFor(maxClients)),
      networks_(std::max<std::size_t>(1, maxClients / kNetworksPerClients),
                shardsFor(maxClients / kNetworksPerClients)),
      shared_{"", capacity_, {}} {}

ClientRateLimit::~ClientRateLimit() = default;

void ClientRateLimit::refill(Bucket& bucket, Clock::time_point now) const {
    // The caller takes `now` before the lock, so a thread may arrive with an earlier time than the
    // one stored; the bucket must not run backwards.
    if (now <= bucket.updated) return;
    const double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
    bucket.requests = std::min(capacity_, bucket.requests + elapsed * perSecond_);
    bucket.updated = now;
}

// A refusal takes nothing, so repeated tries do not lengthen the wait. At 300 an hour (1/12 per
// second) a bucket holding 0.25 gives 0.75 * 12 = 9 seconds.
ClientRateLimit::Decision ClientRateLimit::spend(Bucket& bucket, bool count) const {
    if (bucket.requests >= 1) {
        if (count) bucket.requests -= 1;
        return {true, Clock::duration::zero()};
    }
    return {false, std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>((1 - bucket.requests) / perSecond_))};
}

ClientRateLimit::Found ClientRateLimit::countIn(Table& table, const std::string& key, Clock::time_point now,
                                                bool count, Decision& decision) {
    Shard& shard = table.shardOf(key);
    const std::lock_guard lock(shard.mutex);
    auto found = shard.byKey.find(key);
    if (found == shard.byKey.end()) {
        if (shard.byUse.size() >= table.perShard) {
            Bucket& oldest = shard.byUse.front();
            // The stored level dates from the last use, so it must be brought up to `now` before
            // it is compared.
            refill(oldest, now);
            if (oldest.requests < capacity_) return Found::noRoom;  // everyone here is still spending
            // The map's key is a view into this bucket's string, so the map entry has to go before
            // the bucket does.
            shard.byKey.erase(oldest.key);
            shard.byUse.pop_front();
        }
        shard.byUse.push_back({key, capacity_, now});
        // Keyed by the list's own copy, since the parameter `key` may not outlive the call.
        found = shard.byKey.emplace(shard.byUse.back().key, std::prev(shard.byUse.end())).first;
    }
    // splice moves the node without copying it, so the iterators and views in byKey stay valid.
    shard.byUse.splice(shard.byUse.end(), shard.byUse, found->second);  // now the most recently used
    Bucket& bucket = *found->second;
    refill(bucket, now);
    decision = spend(bucket, count);
    return Found::counted;
}

ClientRateLimit::Decision ClientRateLimit::check(std::string_view client, Clock::time_point now) {
    // This also keeps a perSecond_ of 0 from becoming the divisor in spend().
    if (capacity_ == 0) return {};
    Decision decision;
    if (countIn(clients_, clientKey(client), now, true, decision) == Found::counted) return decision;
    if (countIn(networks_, networkKey(client), now, true, decision) == Found::counted) return decision;
    const std::lock_guard lock(sharedMutex_);
    refill(shared_, now);
    return spend(shared_, true);
}

ClientRateLimit::Clock::duration ClientRateLimit::retryAfter(std::string_view client, Clock::time_point now) {
    if (capacity_ == 0) return Clock::duration::zero();
    Decision decision;
    // Even without counting, the lookup may make a bucket and marks it as just used.
    if (countIn(clients_, clientKey(client), now, false, decision) == Found::counted)
        return decision.retryAfter;
    if (countIn(networks_, networkKey(client), now, false, decision) == Found::counted)
        return decision.retryAfter;
    const std::lock_guard lock(sharedMutex_);
    refill(shared_, now);
    return spend(shared_, false).retryAfter;
}

}  // namespace rankd
