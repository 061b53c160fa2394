#pragma once
// Which part of the service answers a request: the protocol's endpoints under the base path first,
// then the web folder (when there is one), each with the methods it takes. Knows nothing of
// connections; the HTTP front hands it whole requests.
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/service_metrics.h"
#include "http/client_address.h"
#include "http/client_rate_limit.h"
#include "http/endpoint_table.h"
#include "http/http_answer.h"
#include "http/web_folder.h"
#include "protocol/endpoints.h"

namespace rankd {

using HttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

inline constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

inline constexpr int kStatusTooManyRequests = 429;
inline constexpr int kStatusInsufficientStorage = 507;

// What one client address may do per hour, and whom to believe about the address.
struct AbuseLimits {
    std::size_t registrationsPerHour = kDefaultRegistrationsPerHour;
    std::size_t uploadsPerHour = kDefaultUploadsPerHour;
    // The addresses of proxies in front (nginx), separated by commas: for their connections the
    // client is named by X-Forwarded-For (see client_address.h). Empty: the connection's own address
    // is the client's.
    std::string trustedProxy;
    // Address ranges (CIDR, separated by commas) whose clients get `trustedRangeFactor` times the
    // limits: a school or a library behind one address.
    std::string trustedRange;
    std::size_t trustedRangeFactor = kDefaultTrustedRangeFactor;
};

// Who may read /metrics: connections from these ranges that came through no proxy.
inline constexpr std::string_view kDefaultMetricsFrom = "127.0.0.0/8,::1";

class RequestRouter {
public:
    // `web` may be null (no web page); both it and `endpoints` outlive the router.
    RequestRouter(Endpoints& endpoints, std::string basePath, const WebFolder* web, AbuseLimits limits = {},
                  std::string_view metricsFrom = kDefaultMetricsFrom);

    // What /metrics gives as the open connections.
    void countConnectionsWith(std::function<std::size_t()> openConnections) {
        openConnections_ = std::move(openConnections);
    }
    // Which endpoint a request's path (without the query) names, for the metrics.
    Endpoint endpointOf(std::string_view path) const;

    // Where the request's answer is made (endpoint_table.h), as it is for this service: mayWait only
    // with a shared ranking and a method the endpoint takes. Nothing answers a path outside the
    // table: eventThread.
    Scheduling schedulingOf(const HttpRequest& request) const;
    // `peer` is the address the connection comes from.
    HttpAnswer answer(const HttpRequest& request, std::string_view peer);
    // The same through `done`, on `places.loop`: at once, but for a request scheduled mayWait, whose
    // answer comes when the board replies. For requests not scheduled on the storage threads.
    using AnswerDone = std::function<void(HttpAnswer)>;
    void answer(const HttpRequest& request, std::string_view peer, const AnswerPlaces& places,
                AnswerDone done);

private:
    // The client's address: `peer`, or what the trusted proxy says.
    std::string clientOf(const HttpRequest& request, std::string_view peer) const;
    // The route the request's path names, or null.
    const EndpointRoute* routeOf(std::string_view path) const;
    // Counts one request against `limit`; the 429 answer when the client has none left.
    std::optional<HttpAnswer> overLimit(PerAddressLimit limit, const HttpRequest& request,
                                        std::string_view peer);
    HttpAnswer metrics(const HttpRequest& request, std::string_view peer) const;

    Endpoints& endpoints_;
    std::string basePath_;
    const WebFolder* web_;
    TrustedProxies trustedProxies_;
    AddressRanges trustedRange_;
    ClientRateLimit registrations_;
    ClientRateLimit uploads_;
    ClientRateLimit trustedRegistrations_;  // for clients in trustedRange_
    ClientRateLimit trustedUploads_;
    AddressRanges metricsFrom_;
    std::function<std::size_t()> openConnections_;
};

// "application/x-www-form-urlencoded" whole (any case), optionally followed by parameters.
bool isFormContentType(std::string_view value);

}  // namespace rankd
