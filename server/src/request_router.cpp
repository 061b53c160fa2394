/*
 * Turns an HTTP request into an answer: the target is split at the query, the base path is taken
 * off, and placeOf() maps the remaining name to a Place that decides methods, limits and endpoint.
 * The synchronous answer() refuses unknown paths first, then wrong methods, then bad form types
 * and clients over their limit, and only then calls the endpoint, mostly through guarded(), which
 * turns exceptions into answers. The answer() with a callback handles only rank requests that may
 * wait and passes the others to the synchronous one. mayBlock(), mayWait() and endpointOf() use
 * the same placeOf(), so a new path has to be considered in each of them.
 */
#include "request_router.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "error_log.h"
#include "form_decoder.h"
#include "photo_store.h"
#include "player_key.h"
#include "player_store.h"
#include "request_log.h"

namespace rankd {
namespace {

namespace http = boost::beast::http;

constexpr std::string_view kInsertPath = "player_insert.php";
constexpr std::string_view kRankPath = "player_rank.php";
constexpr std::string_view kRankingPath = "ranking_all.php";
constexpr std::string_view kUploadPath = "playerimage.php";
constexpr std::string_view kDeletePath = "player_delete.php";
constexpr std::string_view kHealthPath = "healthz";
constexpr std::string_view kMetricsPath = "metrics";
// The limits are given as counts per hour, so this window has to stay one hour for them to hold.
constexpr std::chrono::hours kLimitWindow{1};

// What a name under the base path stands for. `web` occurs only when there is a web folder; `none`
// is answered with 404.
enum class Place { insert, rank, ranking, upload, remove, photo, health, metrics, web, none };

// Both views point into the request's target, so a Target must not outlive the request.
struct Target {
    std::string_view path;   // raw, without the query
    std::string_view query;  // after '?', empty when there is none
};

// "player_rank.php?a=1?b" gives the path "player_rank.php" and the query "a=1?b": only the first
// '?' splits. A target ending in '?' looks the same as one without a query.
Target split(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

// The suffix alone is no photo name, and what stands before it must be digits only: "12" plus the
// suffix matches, "12a" plus the suffix does not. The length and value of the number are not
// checked here.
bool isPhotoName(std::string_view name) {
    if (!name.ends_with(kPhotoSuffix) || name.size() == kPhotoSuffix.size()) return false;
    const std::string_view digits = name.substr(0, name.size() - kPhotoSuffix.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

// Names are compared exactly, including case. The fixed names and photo names come before the web
// folder, so a web file called "metrics" or "healthz" is never reached through here.
Place placeOf(std::string_view name, bool hasWeb) {
    if (name == kInsertPath) return Place::insert;
    if (name == kRankPath) return Place::rank;
    if (name == kRankingPath) return Place::ranking;
    if (name == kUploadPath) return Place::upload;
    if (name == kDeletePath) return Place::remove;
    if (isPhotoName(name)) return Place::photo;
    if (name == kHealthPath) return Place::health;
    if (name == kMetricsPath) return Place::metrics;
    return hasWeb ? Place::web : Place::none;
}

// Registrations and updates never on HEAD; the rest reads.
std::string_view allowedMethods(Place place) {
    switch (place) {
        case Place::insert:
            return "GET";
        case Place::upload:
        case Place::remove:
            return "POST";
        default:
            return "GET, HEAD";
    }
}

// Has to agree with allowedMethods(): this one decides whether a request is refused, the other
// tells the client in the Allow header what would have been accepted.
bool allows(Place place, http::verb method) {
    switch (place) {
        case Place::insert:
            return method == http::verb::get;
        case Place::upload:
        case Place::remove:
            return method == http::verb::post;
        default:
            return method == http::verb::get || method == http::verb::head;
    }
}

// A header sent twice counts as missing, so no choice is made between two different keys. The view
// points into the request and is valid only as long as it is.
std::optional<std::string_view> playerKeyOf(const HttpRequest& request) {
    if (request.count(kPlayerKeyHeader) != 1) return std::nullopt;
    const auto found = request.find(kPlayerKeyHeader);
    return std::string_view(found->value().data(), found->value().size());
}

// Keeps an absent field (nullopt) apart from an empty one; of a repeated field the first is taken.
std::optional<std::string_view> fieldOf(const HttpRequest& request, http::field name) {
    const auto found = request.find(name);
    if (found == request.end()) return std::nullopt;
    return std::string_view(found->value().data(), found->value().size());
}

HttpAnswer text(int status, std::string body) {
    return HttpAnswer::from(Reply::text(status, std::move(body)));
}

// Runs an endpoint; a storage failure becomes a 500 answer and one log line with its cause.
template <class Call>
HttpAnswer guarded(Call&& call) {
    try {
        // The endpoint has to run inside this try block, which is why callers pass a callable and
        // not a finished reply.
        return HttpAnswer::from(call());
    } catch (const PhotoQuotaExceeded&) {
        // A reached quota gets its own status and, unlike the failures below, no log line.
        return text(kStatusInsufficientStorage, "photo quota reached");
    } catch (const StorageError& error) {
        // The cause goes to the log only; the client gets a fixed text.
        logError(ErrorKind::storage, error.what());
        return text(kStatusServerError, "storage error");
    } catch (const std::exception& error) {
        logError(ErrorKind::internal, error.what());
        return text(kStatusServerError, "internal error");
    }
}

}  // namespace

// Compares the media type without its parameters, surrounding blanks or case: for "TYPE ;
// charset=utf-8" the part from ';' on is cut, then the blank before it. Without a ';' the whole
// value is taken, since substr accepts npos as a length.
bool isFormContentType(std::string_view value) {
    const std::size_t semicolon = value.find(';');
    std::string_view type = value.substr(0, semicolon);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    // The sizes must be compared first, as std::equal reads as many characters from kFormType as
    // `type` has. Only the request's side is put in lower case, so kFormType has to be lower case
    // itself. The cast is needed because std::tolower is undefined for negative char values.
    return type.size() == kFormType.size() &&
           std::equal(type.begin(), type.end(), kFormType.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Clients in the trusted range get limiters of their own with the hourly limit multiplied: 10
// registrations per hour and a factor of 5 allow 50. `web` may be null; names that match nothing
// else are then answered with 404.
RequestRouter::RequestRouter(Endpoints& endpoints, std::string basePath, const WebFolder* web,
                             AbuseLimits limits, std::string_view metricsFrom)
    : endpoints_(endpoints),
      basePath_(std::move(basePath)),
      web_(web),
      trustedProxies_(limits.trustedProxy),
      trustedRange_(limits.trustedRange),
      registrations_(limits.registrationsPerHour, kLimitWindow),
      uploads_(limits.uploadsPerHour, kLimitWindow),
      trustedRegistrations_(limits.registrationsPerHour * limits.trustedRangeFactor, kLimitWindow,
                            kMaxTrackedTrustedClients),
      trustedUploads_(limits.uploadsPerHour * limits.trustedRangeFactor, kLimitWindow,
                      kMaxTrackedTrustedClients),
      metricsFrom_(metricsFrom) {}

// Expects the path without its query, since names are compared whole. The method plays no part, so
// a request refused for its method still belongs to the endpoint it named.
Endpoint RequestRouter::endpointOf(std::string_view path) const {
    if (!path.starts_with(basePath_)) return Endpoint::other;
    switch (placeOf(path.substr(basePath_.size()), web_ != nullptr)) {
        case Place::insert:
            return Endpoint::insert;
        case Place::rank:
            return Endpoint::rank;
        case Place::ranking:
            return Endpoint::ranking;
        case Place::upload:
            return Endpoint::upload;
        case Place::remove:
            return Endpoint::remove;
        case Place::photo:
            return Endpoint::photo;
        case Place::health:
            return Endpoint::health;
        case Place::metrics:
            return Endpoint::metrics;
        case Place::web:
            return Endpoint::web;
        case Place::none:
            break;
    }
    return Endpoint::other;
}

HttpAnswer RequestRouter::metrics(const HttpRequest& request, std::string_view peer) const {
    // Through a proxy the peer is the proxy (often on loopback): such a request is from outside.
    const bool proxied = request.count("X-Forwarded-For") > 0 || request.count(http::field::forwarded) > 0;
    // Answers the same as an unknown path, so a caller from elsewhere does not learn that metrics
    // exist here.
    if (proxied || !metricsFrom_.contains(peer)) return text(kStatusNotFound, "not found");
    // openConnections_ may be unset; the count is then given as 0.
    HttpAnswer answer = text(kStatusOk, metricsText(openConnections_ ? openConnections_() : 0));
    answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

std::string RequestRouter::clientOf(const HttpRequest& request, std::string_view peer) const {
    // With no trusted proxy set, the forwarding header is ignored, because any client can send one
    // with any content.
    if (trustedProxies_.empty()) return std::string(peer);
    std::vector<std::string_view> forwardedFor;
    const auto [first, last] = request.equal_range("X-Forwarded-For");
    // The header may be repeated, so all its lines are collected in order and judged together with
    // the peer.
    for (auto field = first; field != last; ++field) forwardedFor.push_back(field->value());
    return trustedProxies_.clientOf(peer, forwardedFor);
}

// Returns nothing when the request may go on, or the finished 429 answer. The client is checked
// against one limiter only, the trusted one if its address lies in the trusted range.
std::optional<HttpAnswer> RequestRouter::overLimit(ClientRateLimit& limit, ClientRateLimit& trustedLimit,
                                                   std::string_view client, LimitRefusal what) {
    ClientRateLimit& counting =
        !trustedRange_.empty() && trustedRange_.contains(client) ? trustedLimit : limit;
    const ClientRateLimit::Decision decision = counting.check(client, ClientRateLimit::Clock::now());
    if (decision.allowed) return std::nullopt;
    recordLimitRefusal(what);
    HttpAnswer refused =
        text(kStatusTooManyRequests, std::string("too many ") +
                                         (what == LimitRefusal::uploads ? "uploads" : "registrations") +
                                         " from this address");
    // Rounded up, so that a client that obeys does not come back too early: 1.2 s left becomes 2.
    // The lower bound of 1 covers a wait of zero, which would invite a retry at once.
    const auto wait = std::chrono::ceil<std::chrono::seconds>(decision.retryAfter);
    refused.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, wait.count())));
    return refused;
}

// The method is not looked at, so a request that will only be refused with 405 can still give
// true.
bool RequestRouter::mayBlock(const HttpRequest& request) const {
    const Target target = split(request.target());
    if (!target.path.starts_with(basePath_)) return false;
    const Place place = placeOf(target.path.substr(basePath_.size()), web_ != nullptr);
    // A photo download checks the key in the store, behind any write in progress.
    return place == Place::insert || place == Place::upload || place == Place::remove ||
           place == Place::photo || place == Place::health;
}

// The method is checked here because the waiting path skips the check in the synchronous answer().
// A POST to the rank path gives false and so gets its 405 there.
bool RequestRouter::mayWait(const HttpRequest& request) const {
    if (!endpoints_.rankMayWait()) return false;
    const Target target = split(request.target());
    return target.path.starts_with(basePath_) &&
           placeOf(target.path.substr(basePath_.size()), web_ != nullptr) == Place::rank &&
           allows(Place::rank, request.method());
}

void RequestRouter::answer(const HttpRequest& request, std::string_view peer, const AnswerPlaces& places,
                           AnswerDone done) {
    // Here `done` runs before this call returns, so callers must be ready for that.
    if (!mayWait(request)) return done(answer(request, peer));
    const Target target = split(request.target());
    endpoints_.playerRank(target.query, places,
                          [done](Reply reply) { done(HttpAnswer::from(std::move(reply))); });
}

HttpAnswer RequestRouter::answer(const HttpRequest& request, std::string_view peer) {
    const Target target = split(request.target());
    if (!target.path.starts_with(basePath_)) return text(kStatusNotFound, "not found");
    // The known names have no leading slash, so the base path must end with one: with "/game/",
    // the path "/game/healthz" leaves "healthz".
    const std::string_view name = target.path.substr(basePath_.size());
    const Place place = placeOf(name, web_ != nullptr);
    if (place == Place::none) return text(kStatusNotFound, "not found");
    // Comes before the limits, so a request with the wrong method is not held against the client's
    // hourly allowance.
    if (!allows(place, request.method())) {
        HttpAnswer refused = text(kStatusMethodNotAllowed, "method not allowed");
        refused.headers.emplace_back("Allow", std::string(allowedMethods(place)));
        return refused;
    }
    switch (place) {
        case Place::insert: {
            const DecodedForm form = decodeForm(target.query);
            const std::string* flag = form.find("flag");
            // Only flag=1 goes through the registration limit; other inserts go straight to the
            // endpoint, which is given the raw query in either case.
            if (flag != nullptr && *flag == "1") {
                if (auto refused = overLimit(registrations_, trustedRegistrations_, clientOf(request, peer),
                                             LimitRefusal::registrations))
                    return *refused;
            }
            return guarded([&] { return endpoints_.playerInsert(target.query, playerKeyOf(request)); });
        }
        case Place::rank:
            return guarded([&] { return endpoints_.playerRank(target.query); });
        case Place::ranking:
            return guarded([&] { return endpoints_.rankingAll(target.query); });
        case Place::photo: {
            // placeOf() has already made sure of the suffix, so the subtraction cannot go below
            // zero and the id consists of digits.
            const std::string_view id = name.substr(0, name.size() - kPhotoSuffix.size());
            return guarded([&] { return endpoints_.downloadPhoto(id, playerKeyOf(request)); });
        }
        case Place::upload: {
            // A missing content type is treated as an empty one and refused. This stands before
            // the limit, so such a request does not reach the upload limiter.
            if (!isFormContentType(fieldOf(request, http::field::content_type).value_or(""))) {
                return text(kStatusBadRequest, "bad request: body must be " + std::string(kFormType));
            }
            if (auto refused =
                    overLimit(uploads_, trustedUploads_, clientOf(request, peer), LimitRefusal::uploads))
                return *refused;
            return guarded([&] { return endpoints_.uploadPhoto(request.body(), playerKeyOf(request)); });
        }
        case Place::remove:
            if (!isFormContentType(fieldOf(request, http::field::content_type).value_or(""))) {
                return text(kStatusBadRequest, "bad request: body must be " + std::string(kFormType));
            }
            return guarded([&] { return endpoints_.deletePlayer(request.body(), playerKeyOf(request)); });
        case Place::health:
            return guarded([&] { return endpoints_.health(); });
        case Place::metrics:
            return metrics(request, peer);
        case Place::web:
            // web_ is not null here, as placeOf() gives Place::web only when there is a web
            // folder.
            return web_->answer({name, fieldOf(request, http::field::if_none_match),
                                 fieldOf(request, http::field::if_modified_since),
                                 fieldOf(request, http::field::accept_encoding),
                                 fieldOf(request, http::field::range)});
        // Already answered above; listed so that the switch names every Place and a compiler can
        // warn when a new one is left out.
        case Place::none:
            break;
    }
    return text(kStatusNotFound, "not found");
}

}  // namespace rankd
