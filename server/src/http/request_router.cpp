/*
 * Maps each HTTP request to an endpoint of the service or to the web folder and turns the outcome
 * into an HttpAnswer. The target is split into path and query, the path is looked up under the
 * base path, and the route found decides the allowed methods, the body type, the hourly limit and
 * the scheduling. Refusals are made here as plain text answers, while accepted requests go on to
 * the Endpoints object or the WebFolder. The per-client limiters are the state that answering
 * changes. A caller asks for the scheduling first, since the callback form of answering is not
 * meant for requests bound for the storage threads.
 */
#include "http/request_router.h"

#include <boost/beast/http/field.hpp>
#include <boost/beast/http/verb.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>

#include "common/error_log.h"
#include "common/request_log.h"
#include "protocol/form_decoder.h"
#include "storage/photo_store.h"
#include "storage/player_key.h"
#include "storage/player_store.h"

namespace rankd {
namespace {

namespace http = boost::beast::http;

// Shared by all four limiters; the AbuseLimits fields are counts per hour, so they hold their
// meaning only while this stays one hour.
constexpr std::chrono::hours kLimitWindow{1};

// Both views point into the request's target, so a Target must not outlive the request.
struct Target {
    std::string_view path;   // raw, without the query
    std::string_view query;  // after '?', empty when there is none
};

// Cuts at the first '?', so "/a?b?c" gives path "/a" and query "b?c"; "/a?" and "/a" give the same
// result.
Target split(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return {target, {}};
    return {target.substr(0, mark), target.substr(mark + 1)};
}

// A key header sent twice counts as no key at all, so no choice is ever made between two
// conflicting keys.
std::optional<std::string_view> playerKeyOf(const HttpRequest& request) {
    if (request.count(kPlayerKeyHeader) != 1) return std::nullopt;
    const auto found = request.find(kPlayerKeyHeader);
    return std::string_view(found->value().data(), found->value().size());
}

// Keeps an absent field (nullopt) apart from one that is present but empty. The view points into
// the request.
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
        // The call runs inside the try, so a throw while the reply is converted is caught as well.
        return HttpAnswer::from(call());
    } catch (const PhotoQuotaExceeded&) {
        // Handled ahead of StorageError so that a full quota gets its own 507, and without a log
        // line.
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

bool isFormContentType(std::string_view value) {
    const std::size_t semicolon = value.find(';');
    // Without a ';' the position is npos and substr takes the whole value. "
    // Application/X-WWW-Form-Urlencoded ; charset=utf-8" is cut at the ';' and then trimmed on
    // both sides.
    std::string_view type = value.substr(0, semicolon);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) type.remove_suffix(1);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) type.remove_prefix(1);
    // The sizes must match before std::equal, which reads as many characters of kFormType as the
    // type has. Only the received side is lowercased, so kFormType has to stay in lower case.
    return type.size() == kFormType.size() &&
           std::equal(type.begin(), type.end(), kFormType.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The trusted limiters get the plain limit times the factor: 10 registrations per hour with a
// factor of 5 allow 50.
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

const EndpointRoute* RequestRouter::routeOf(std::string_view path) const {
    // The prefix test must come first: it makes the substr here, and the one in answer(), stay
    // within the path.
    if (!path.starts_with(basePath_)) return nullptr;
    return routeFor(path.substr(basePath_.size()), web_ != nullptr);
}

// The method plays no part, so a request refused with 405 still counts under the endpoint its path
// names.
Endpoint RequestRouter::endpointOf(std::string_view path) const {
    const EndpointRoute* route = routeOf(path);
    return route != nullptr ? route->endpoint : Endpoint::other;
}

HttpAnswer RequestRouter::metrics(const HttpRequest& request, std::string_view peer) const {
    // Through a proxy the peer is the proxy (often on loopback): such a request is from outside.
    const bool proxied = request.count("X-Forwarded-For") > 0 || request.count(http::field::forwarded) > 0;
    // The refusal has the same status and text as an unknown path, so it does not reveal that
    // metrics exist.
    if (proxied || !metricsFrom_.contains(peer)) return text(kStatusNotFound, "not found");
    // Reports 0 until countConnectionsWith has been called, because calling an empty std::function
    // would throw.
    HttpAnswer answer = text(kStatusOk, metricsText(openConnections_ ? openConnections_() : 0));
    answer.contentType = "text/plain; version=0.0.4; charset=utf-8";
    answer.headers.emplace_back("Cache-Control", "no-store");
    return answer;
}

std::string RequestRouter::clientOf(const HttpRequest& request, std::string_view peer) const {
    if (trustedProxies_.empty()) return std::string(peer);
    std::vector<std::string_view> forwardedFor;
    const auto [first, last] = request.equal_range("X-Forwarded-For");
    // The header may be repeated; every occurrence is passed on, in the order received.
    for (auto field = first; field != last; ++field) forwardedFor.push_back(field->value());
    return trustedProxies_.clientOf(peer, forwardedFor);
}

std::optional<HttpAnswer> RequestRouter::overLimit(PerAddressLimit limit, const HttpRequest& request,
                                                   std::string_view peer) {
    if (limit == PerAddressLimit::none) return std::nullopt;
    const bool uploads = limit == PerAddressLimit::uploads;
    const std::string client = clientOf(request, peer);
    const LimitRefusal what = uploads ? LimitRefusal::uploads : LimitRefusal::registrations;
    ClientRateLimit& plain = uploads ? uploads_ : registrations_;
    ClientRateLimit& trusted = uploads ? trustedUploads_ : trustedRegistrations_;
    // A client is counted in one limiter only, so trusted clients use up nothing of the plain one.
    ClientRateLimit& counting = !trustedRange_.empty() && trustedRange_.contains(client) ? trusted : plain;
    const ClientRateLimit::Decision decision = counting.check(client, ClientRateLimit::Clock::now());
    if (decision.allowed) return std::nullopt;
    recordLimitRefusal(what);
    HttpAnswer refused =
        text(kStatusTooManyRequests, std::string("too many ") +
                                         (what == LimitRefusal::uploads ? "uploads" : "registrations") +
                                         " from this address");
    const auto wait = std::chrono::ceil<std::chrono::seconds>(decision.retryAfter);
    // Rounded up so that a client does not retry too early: 1.2 s becomes 2, and a wait of zero is
    // still sent as 1.
    refused.headers.emplace_back("Retry-After", std::to_string(std::max<std::int64_t>(1, wait.count())));
    return refused;
}

Scheduling RequestRouter::schedulingOf(const HttpRequest& request) const {
    const EndpointRoute* route = routeOf(split(request.target()).path);
    if (route == nullptr) return Scheduling::eventThread;
    // A rank request with a method the route does not take falls back to the event thread, where
    // the synchronous answer() produces the 405.
    if (route->scheduling == Scheduling::mayWait &&
        !(endpoints_.rankMayWait() && takes(route->methods, request.method())))
        return Scheduling::eventThread;
    return route->scheduling;
}

void RequestRouter::answer(const HttpRequest& request, std::string_view peer, const AnswerPlaces& places,
                           AnswerDone done) {
    if (schedulingOf(request) != Scheduling::mayWait) return done(answer(request, peer));
    // The rank is the one endpoint that waits.
    const Target target = split(request.target());
    endpoints_.playerRank(target.query, places,
                          [done](Reply reply) { done(HttpAnswer::from(std::move(reply))); });
}

HttpAnswer RequestRouter::answer(const HttpRequest& request, std::string_view peer) {
    // Checks run from path to method to body type, so a request refused by one of them never uses
    // up any of the client's limit.
    const Target target = split(request.target());
    const EndpointRoute* route = routeOf(target.path);
    if (route == nullptr) return text(kStatusNotFound, "not found");
    if (!takes(route->methods, request.method())) {
        HttpAnswer refused = text(kStatusMethodNotAllowed, "method not allowed");
        refused.headers.emplace_back("Allow", allowHeader(route->methods));
        return refused;
    }
    // A missing Content-Type is treated as an empty one and is refused too.
    if (route->formBody && !isFormContentType(fieldOf(request, http::field::content_type).value_or(""))) {
        return text(kStatusBadRequest, "bad request: body must be " + std::string(kFormType));
    }
    const std::string_view name = target.path.substr(basePath_.size());
    switch (route->endpoint) {
        case Endpoint::insert: {
            // Only a registration counts against the limit (profile and score updates do not).
            const DecodedForm form = decodeForm(target.query);
            const std::string* flag = form.find("flag");
            if (flag != nullptr && *flag == "1") {
                if (auto refused = overLimit(route->limit, request, peer)) return *refused;
            }
            return guarded([&] { return endpoints_.playerInsert(target.query, playerKeyOf(request)); });
        }
        case Endpoint::rank:
            return guarded([&] { return endpoints_.playerRank(target.query); });
        case Endpoint::ranking:
            return guarded([&] { return endpoints_.rankingAll(target.query); });
        case Endpoint::photo: {
            // Relies on the route matching only names that end in kPhotoSuffix; with a shorter
            // name the unsigned subtraction would wrap.
            const std::string_view id = name.substr(0, name.size() - kPhotoSuffix.size());
            return guarded([&] { return endpoints_.downloadPhoto(id, playerKeyOf(request)); });
        }
        case Endpoint::upload:
            // Counted before the upload is attempted, so one that then fails in storage has still
            // used up a turn.
            if (auto refused = overLimit(route->limit, request, peer)) return *refused;
            return guarded([&] { return endpoints_.uploadPhoto(request.body(), playerKeyOf(request)); });
        case Endpoint::remove:
            return guarded([&] { return endpoints_.deletePlayer(request.body(), playerKeyOf(request)); });
        case Endpoint::health:
            return guarded([&] { return endpoints_.health(); });
        case Endpoint::metrics:
            return metrics(request, peer);
        case Endpoint::web:
            // The name is passed on still percent-encoded, as WebFolder decodes it itself;
            // decoding here would turn "%2541" into "A" instead of "%41". Absent headers stay
            // nullopt, which matters because an If-None-Match that is present makes WebFolder
            // ignore If-Modified-Since.
            return web_->answer({name, fieldOf(request, http::field::if_none_match),
                                 fieldOf(request, http::field::if_modified_since),
                                 fieldOf(request, http::field::accept_encoding),
                                 fieldOf(request, http::field::range)});
        case Endpoint::other:
            break;
    }
    return text(kStatusNotFound, "not found");
}

}  // namespace rankd
