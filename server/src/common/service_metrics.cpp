/*
 * Counts requests, latencies and refusals per thread and renders the totals as Prometheus text.
 * The record functions find the calling thread's block through mine() and raise its counters
 * without a lock; metricsText adds up the blocks and then writes one metric family after another.
 * Error totals are not kept here but read from the error log. Array positions follow the enum
 * values, so enums, names and sizes have to change together.
 */
#include "common/service_metrics.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "common/error_log.h"

namespace rankd {
namespace {

// A status missing here is counted in the last slot and reported as "other"; the position in this
// list is the slot number, used both for counting and for the label.
constexpr std::array<int, 13> kStatuses = {200, 304, 400, 403, 404, 405, 413, 414, 429, 431, 500, 503, 507};
constexpr std::size_t kStatusSlots = kStatuses.size() + 1;  // + every other status
// Upper bounds of the latency buckets, in seconds (+Inf beyond).
constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                             0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
constexpr std::size_t kBucketSlots = kBuckets.size() + 1;

using Counter = std::atomic<std::uint64_t>;

// Written by its own thread only (relaxed), read by a scrape.
struct ThreadCounters {
    std::array<std::array<Counter, kStatusSlots>, kEndpoints> requests{};
    // Each request raises one bucket only; the running sums that the format wants are made at the
    // scrape.
    std::array<std::array<Counter, kBucketSlots>, kEndpoints> latency{};  // not cumulative here
    // Whole nanoseconds add up without rounding; they are turned into seconds only when printed.
    std::array<Counter, kEndpoints> latencyNanos{};
    std::array<Counter, 2> limitRefusals{};
    Counter connectionsRefused{0};
};

std::mutex blocksMutex;
// Blocks outlive their threads so that totals never fall when a thread ends. They are held by
// pointer because the vector may move its elements as it grows, while mine() keeps the raw
// address.
std::vector<std::unique_ptr<ThreadCounters>> blocks;  // one per thread that counted; kept to the end

// The lambda runs once per thread, at its first count; later calls return the stored pointer
// without touching the mutex.
ThreadCounters& mine() {
    thread_local ThreadCounters* counters = [] {
        auto block = std::make_unique<ThreadCounters>();
        ThreadCounters* raw = block.get();
        const std::lock_guard lock(blocksMutex);
        blocks.push_back(std::move(block));
        return raw;
    }();
    return *counters;
}

// A plain load and store is enough, and cheaper than an atomic addition, because only the owning
// thread writes. Two threads sharing a counter would lose increments.
void bump(Counter& counter, std::uint64_t by = 1) {
    counter.store(counter.load(std::memory_order_relaxed) + by, std::memory_order_relaxed);
}

std::size_t statusSlot(int status) {
    for (std::size_t i = 0; i < kStatuses.size(); ++i) {
        if (kStatuses[i] == status) return i;
    }
    return kStatuses.size();
}

// %g drops trailing zeros, so the bounds print as "0.0005", "1" and "2.5".
std::string seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string_view endpointName(Endpoint endpoint) {
    // In the order of Endpoint, whose value is the index; an endpoint added in the middle needs
    // its name at the same place.
    constexpr std::array<std::string_view, kEndpoints> names = {
        "player_insert", "player_rank", "ranking_all", "playerimage", "player_delete",
        "photo",         "web",         "healthz",     "metrics",     "other"};
    return names[static_cast<std::size_t>(endpoint)];
}

void recordRequest(Endpoint endpoint, int status, std::chrono::nanoseconds elapsed) {
    ThreadCounters& counters = mine();
    const auto e = static_cast<std::size_t>(endpoint);
    bump(counters.requests[e][statusSlot(status)]);
    const double taken = std::chrono::duration<double>(elapsed).count();
    // Finds the first bound that is not below the time taken. 3 ms passes 0.0005, 0.001 and 0.0025
    // and stops at 0.005, slot 3; exactly 0.005 lands there too, as "le" includes the bound.
    // Anything over 2.5 s ends in slot 12, +Inf.
    std::size_t bucket = 0;
    while (bucket < kBuckets.size() && taken > kBuckets[bucket]) ++bucket;
    bump(counters.latency[e][bucket]);
    // A negative duration counts as 0, since the cast to unsigned would turn it into a huge
    // number.
    bump(counters.latencyNanos[e], static_cast<std::uint64_t>(elapsed.count() > 0 ? elapsed.count() : 0));
}

void recordLimitRefusal(LimitRefusal what) { bump(mine().limitRefusals[static_cast<std::size_t>(what)]); }

void recordConnectionRefused() { bump(mine().connectionsRefused); }

std::string metricsText(std::size_t openConnections) {
    std::array<std::array<std::uint64_t, kStatusSlots>, kEndpoints> requests{};
    std::array<std::array<std::uint64_t, kBucketSlots>, kEndpoints> latency{};
    std::array<std::uint64_t, kEndpoints> nanos{};
    std::array<std::uint64_t, 2> refusals{};
    std::uint64_t connectionsRefused = 0;
    {
        // Guards the list of blocks, not the counters: threads go on counting during the sum, so
        // the figures are not from one instant. A thread counting for the first time waits here
        // until the sum is done.
        const std::lock_guard lock(blocksMutex);
        for (const auto& block : blocks) {
            for (std::size_t e = 0; e < kEndpoints; ++e) {
                for (std::size_t s = 0; s < kStatusSlots; ++s)
                    requests[e][s] += block->requests[e][s].load(std::memory_order_relaxed);
                for (std::size_t b = 0; b < kBucketSlots; ++b)
                    latency[e][b] += block->latency[e][b].load(std::memory_order_relaxed);
                nanos[e] += block->latencyNanos[e].load(std::memory_order_relaxed);
            }
            for (std::size_t r = 0; r < refusals.size(); ++r)
                refusals[r] += block->limitRefusals[r].load(std::memory_order_relaxed);
            connectionsRefused += block->connectionsRefused.load(std::memory_order_relaxed);
        }
    }
    std::string out;
    out.reserve(16 * 1024);
    out +=
        "# HELP wordlark_requests_total Requests answered, by endpoint and status.\n"
        "# TYPE wordlark_requests_total counter\n";
    for (std::size_t e = 0; e < kEndpoints; ++e) {
        for (std::size_t s = 0; s < kStatusSlots; ++s) {
            // Pairs that never occurred are left out, which spares most of the 10 * 14 = 140
            // possible lines; a series appears with its first request.
            if (requests[e][s] == 0) continue;
            const std::string status = s < kStatuses.size() ? std::to_string(kStatuses[s]) : "other";
            out += "wordlark_requests_total{endpoint=\"" +
                   std::string(endpointName(static_cast<Endpoint>(e))) + "\",status=\"" + status + "\"} " +
                   std::to_string(requests[e][s]) + "\n";
        }
    }
    out +=
        "# HELP wordlark_request_duration_seconds Time from a request's first byte to its answer sent.\n"
        "# TYPE wordlark_request_duration_seconds histogram\n";
    for (std::size_t e = 0; e < kEndpoints; ++e) {
        const std::string label = "endpoint=\"" + std::string(endpointName(static_cast<Endpoint>(e))) + "\"";
        // Turns the separate buckets into running sums: 2, 1, 0, 4 are written as 2, 3, 3, 7.
        std::uint64_t cumulative = 0;
        for (std::size_t b = 0; b < kBucketSlots; ++b) {
            cumulative += latency[e][b];
            const std::string le = b < kBuckets.size() ? seconds(kBuckets[b]) : "+Inf";
            out += "wordlark_request_duration_seconds_bucket{" + label + ",le=\"" + le + "\"} " +
                   std::to_string(cumulative) + "\n";
        }
        out += "wordlark_request_duration_seconds_sum{" + label + "} " +
               seconds(static_cast<double>(nanos[e]) / 1e9) + "\n";
        // After the loop the running sum includes the +Inf bucket. Using it as the count keeps the
        // two equal, as the histogram format requires, even while requests are being counted.
        out += "wordlark_request_duration_seconds_count{" + label + "} " + std::to_string(cumulative) + "\n";
    }
    out += "# HELP wordlark_errors_total Errors logged, by kind.\n# TYPE wordlark_errors_total counter\n";
    for (const ErrorKind kind : {ErrorKind::storage, ErrorKind::internal, ErrorKind::ranking}) {
        out += "wordlark_errors_total{kind=\"" + std::string(errorKindName(kind)) + "\"} " +
               std::to_string(errorsLogged(kind)) + "\n";
    }
    out +=
        "# HELP wordlark_open_connections Connections open now.\n# TYPE wordlark_open_connections gauge\n"
        "wordlark_open_connections " +
        std::to_string(openConnections) + "\n";
    out +=
        "# HELP wordlark_connections_refused_total Connections answered 503 past the cap.\n"
        "# TYPE wordlark_connections_refused_total counter\nwordlark_connections_refused_total " +
        std::to_string(connectionsRefused) + "\n";
    out +=
        "# HELP wordlark_limit_refusals_total Requests refused by the per-address limits (429).\n"
        "# TYPE wordlark_limit_refusals_total counter\n"
        "wordlark_limit_refusals_total{limit=\"registrations\"} " +
        std::to_string(refusals[0]) + "\nwordlark_limit_refusals_total{limit=\"uploads\"} " +
        std::to_string(refusals[1]) + "\n";
    return out;
}

}  // namespace rankd
