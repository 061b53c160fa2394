#pragma once
// Every address the service answers under its base path, in one table: the path, the methods it
// takes (the rest get 405 with these in Allow), where its answer is made, and the per-address limit
// it counts against. The router answers by it and the session schedules by it.
#include <boost/beast/http/verb.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/service_metrics.h"

namespace rankd {

struct MethodSet {
    bool get = false;
    bool head = false;
    bool post = false;
};

// Where a request's answer is made.
enum class Scheduling : std::uint8_t {
    eventThread,    // at once on the connection's event thread: from memory, never waiting
    storageThread,  // on the storage threads, since it may wait on the store (writes; a photo read checks
                    // the key behind any write in progress; the health check asks the store)
    mayWait,        // on the event thread, answered when a shared ranking replies; as eventThread when
                    // the ranking is the in-process index or the method is not taken
};

enum class PerAddressLimit : std::uint8_t {
    none,
    registrations,  // --registrations-per-hour, for the requests that register (flag=1)
    uploads,        // --uploads-per-hour
};

// Paths that are patterns rather than names.
inline constexpr std::string_view kPhotoPath = "ID.jpg";  // a player id in decimal, then kPhotoSuffix
inline constexpr std::string_view kWebPath = "*";         // anything else, when there is a web folder

struct EndpointRoute {
    Endpoint endpoint;  // also what the metrics count it as
    std::string_view path;
    MethodSet methods;
    Scheduling scheduling;
    PerAddressLimit limit;
    bool formBody;  // the body must be application/x-www-form-urlencoded (else 400)
};

inline constexpr MethodSet kGet{.get = true};
inline constexpr MethodSet kGetHead{.get = true, .head = true};
inline constexpr MethodSet kPost{.post = true};

// Looked up in this order; kWebPath last.
inline constexpr std::array kEndpointTable = {
    // clang-format off
    //            endpoint           path                 methods   scheduling                 limit                           form body
    EndpointRoute{Endpoint::insert,  "player_insert.php", kGet,     Scheduling::storageThread, PerAddressLimit::registrations, false},
    EndpointRoute{Endpoint::rank,    "player_rank.php",   kGetHead, Scheduling::mayWait,       PerAddressLimit::none,          false},
    EndpointRoute{Endpoint::ranking, "ranking_all.php",   kGetHead, Scheduling::eventThread,   PerAddressLimit::none,          false},
    EndpointRoute{Endpoint::upload,  "playerimage.php",   kPost,    Scheduling::storageThread, PerAddressLimit::uploads,       true},
    EndpointRoute{Endpoint::remove,  "player_delete.php", kPost,    Scheduling::storageThread, PerAddressLimit::none,          true},
    EndpointRoute{Endpoint::photo,   kPhotoPath,          kGetHead, Scheduling::storageThread, PerAddressLimit::none,          false},
    EndpointRoute{Endpoint::health,  "healthz",           kGetHead, Scheduling::storageThread, PerAddressLimit::none,          false},
    EndpointRoute{Endpoint::metrics, "metrics",           kGetHead, Scheduling::eventThread,   PerAddressLimit::none,          false},
    EndpointRoute{Endpoint::web,     kWebPath,            kGetHead, Scheduling::eventThread,   PerAddressLimit::none,          false},
    // clang-format on
};

// The route for `name` (the path after the base path, without the query); null when none answers it
// (404). The web folder's route only when `hasWeb`.
const EndpointRoute* routeFor(std::string_view name, bool hasWeb);

bool takes(const MethodSet& methods, boost::beast::http::verb method);
// The Allow header of a 405: "GET", "GET, HEAD", "POST".
std::string allowHeader(const MethodSet& methods);

}  // namespace rankd
