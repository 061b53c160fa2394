#pragma once
// The service's counters for /metrics, in the Prometheus text format (version 0.0.4): requests by
// endpoint and status, a latency histogram by endpoint, errors by kind (error_log.h), open
// connections, connections refused past the cap and requests refused by the per-address limits.
// Each thread counts in a block of its own (no shared cache line on the hot path); a scrape adds
// them up.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rankd {

enum class Endpoint : std::uint8_t {
    insert,   // player_insert.php
    rank,     // player_rank.php
    ranking,  // ranking_all.php
    upload,   // playerimage.php
    remove,   // player_delete.php
    photo,    // ID.jpg
    web,      // the web folder
    health,   // healthz
    metrics,  // metrics
    other,    // not found, unparsed
};
inline constexpr std::size_t kEndpoints = 10;
std::string_view endpointName(Endpoint endpoint);

enum class LimitRefusal : std::uint8_t { registrations, uploads };

void recordRequest(Endpoint endpoint, int status, std::chrono::nanoseconds elapsed);
void recordLimitRefusal(LimitRefusal what);
void recordConnectionRefused();

// Everything counted so far, with the open connections as the front counts them.
std::string metricsText(std::size_t openConnections);

}  // namespace rankd
