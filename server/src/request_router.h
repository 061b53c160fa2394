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

#include "client_address.h"
#include "client_rate_limit.h"
#include "endpoints.h"
#include "http_answer.h"
#include "service_metrics.h"
#include "web_folder.h"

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

    // True for requests whose answer may wait on storage (writes): the front runs them off its
    // event threads so that a slow disk never holds up reads.
    bool mayBlock(const HttpRequest& request) const;
    // `peer` is the address the connection comes from.
    HttpAnswer answer(const HttpRequest& request, std::string_view peer);
    // True for requests whose answer waits on something without blocking (a rank from a shared
    // board): the variant below answers them when that comes.
    bool mayWait(const HttpRequest& request) const;
    // The same through `done`, on `places.loop`: at once, but for a request that mayWait(), whose
    // answer comes when the board replies. For requests that do not mayBlock().
    using AnswerDone = std::function<void(HttpAnswer)>;
    void answer(const HttpRequest& request, std::string_view peer, const AnswerPlaces& places,
                AnswerDone done);

private:
    // The client's address: `peer`, or what the trusted proxy says.
    std::string clientOf(const HttpRequest& request, std::string_view peer) const;
    // Counts one request against `limit`; the 429 answer when the client has none left.
    std::optional<HttpAnswer> overLimit(ClientRateLimit& limit, ClientRateLimit& trustedLimit,
                                        std::string_view client, LimitRefusal what);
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
