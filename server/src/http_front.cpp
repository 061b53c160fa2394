/*
 * Serves the endpoints over cpp-httplib. The constructor hangs the handlers on the server, then
 * bind() must succeed before serve(), which runs until stop(). GET and HEAD are answered inside
 * the pre-routing handler by route(), so httplib's own routing never sees them; POST falls through
 * to a catch-all route and servePost(), which reads the body before it looks at the path. Replies
 * reach the httplib response through apply(). The logger takes the start time that the pre-routing
 * handler left in a thread-local.
 */
#include "http_front.h"

#include <sys/socket.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include "player_key.h"
#include "player_store.h"
#include "request_log.h"

namespace rankd {
namespace {

using httplib::Request;
using httplib::Response;
using Clock = std::chrono::steady_clock;

// A kept-alive connection holds its pool thread even while it is idle, so these limits bound how
// long one client can keep a thread from the others.
constexpr std::size_t kKeepAliveMaxRequests = 1000;
constexpr time_t kKeepAliveTimeoutSeconds = 5;
constexpr time_t kReadTimeoutSeconds = 5;
constexpr time_t kWriteTimeoutSeconds = 5;
constexpr std::size_t kMaxDroppedBodyBytes = 4 * kMaxFormBodyBytes;
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";
constexpr std::string_view kInsertPath = "player_insert.php";
constexpr std::string_view kRankPath = "player_rank.php";
constexpr std::string_view kRankingPath = "ranking_all.php";
constexpr std::string_view kUploadPath = "playerimage.php";

// Each connection is served by one pool thread from first byte to answer, so the start of the
// request being served can live in a thread-local.
thread_local std::optional<Clock::time_point> requestStart;

// Taken from the raw target, still percent-encoded, because request.path no longer has the query.
// Only the first '?' divides: "/x?a=1?b" gives "a=1?b". No '?' and nothing after it both give an
// empty view.
std::string_view queryOf(const Request& request) {
    const std::string_view target = request.target;
    const std::size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

// A header sent twice counts as no key, so that no choice is made between two values.
std::optional<std::string> playerKeyOf(const Request& request) {
    const std::string name(kPlayerKeyHeader);
    if (!request.has_header(name) || request.get_header_value_count(name) != 1) return std::nullopt;
    return request.get_header_value(name);
}

// The result borrows from text, so callers keep the string in a local that outlives the endpoint
// call; a temporary would compile here and leave the view dangling.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

// Judged by the headers alone, before anything is read. A Content-Length of exactly "0" means no
// body; a Transfer-Encoding counts as a body whatever its value.
bool hasBody(const Request& request) {
    return request.has_header("Transfer-Encoding") ||
           (request.has_header("Content-Length") && request.get_header_value("Content-Length") != "0");
}

// One or more digits before the suffix. The suffix alone is turned down by the length test, since
// the digit search finds nothing wrong with an empty string. The size of the number is not limited
// here.
bool isPhotoName(std::string_view name) {
    if (!name.ends_with(kPhotoSuffix) || name.size() == kPhotoSuffix.size()) return false;
    const std::string_view digits = name.substr(0, name.size() - kPhotoSuffix.size());
    return digits.find_first_not_of("0123456789") == std::string_view::npos;
}

void apply(Reply reply, Response& response) {
    response.status = reply.status;
    response.body = std::move(reply.body);  // what set_content does, without a copy
    response.set_header("Content-Type", std::string(reply.contentType));
}

void apply(WebAnswer answer, Response& response) {
    response.status = answer.status;
    response.body = std::move(answer.body);
    response.set_header("Content-Type", std::string(answer.contentType));
    // httplib keeps several values per header name and set_header only adds one, so without the
    // erase a Cache-Control from the folder would go out beside the default. Of two entries with
    // the same name the last one wins.
    for (auto& [name, value] : answer.headers) {
        response.headers.erase(name);  // replaces a default header of the same name
        response.set_header(name, value);
    }
}

// The view points into the request's header map and lives as long as the request. A header that is
// present but empty gives an empty view, not nullopt.
std::optional<std::string_view> headerOf(const Request& request, const char* name) {
    const auto found = request.headers.find(name);
    return found == request.headers.end() ? std::nullopt : std::optional<std::string_view>(found->second);
}

// HTTP requires a 405 to name the methods that do work, hence the Allow field.
void methodNotAllowed(std::string_view allowed, Response& response) {
    apply(Reply::text(kStatusMethodNotAllowed, "method not allowed"), response);
    response.set_header("Allow", std::string(allowed));
}

// Runs an endpoint; a storage failure becomes a 500 answer and one log line with its cause.
template <class Call>
void answer(Response& response, Call&& call) {
    try {
        // call() finishes before apply() touches the response, so an endpoint that throws leaves
        // no half-filled answer for the catch blocks to write over.
        apply(call(), response);
    } catch (const StorageError& error) {
        writeLogLine(std::string("storage error: ") + error.what());
        apply(Reply::text(kStatusServerError, "storage error"), response);
    } catch (const std::exception& error) {
        writeLogLine(std::string("internal error: ") + error.what());
        apply(Reply::text(kStatusServerError, "internal error"), response);
    }
}

// Texts for the errors httplib raises itself, which come without a body. A status that is not
// listed keeps its number: 414 becomes "error 414".
std::string statusText(int status) {
    switch (status) {
    case kStatusBadRequest: return "bad request";
    case kStatusNotFound: return "not found";
    case kStatusPayloadTooLarge: return "request body too large";
    default: return "error " + std::to_string(status);
    }
}

}  // namespace

// Needs the socket that bind() opened. svr_sock_ is a protected member of httplib::Server, which
// is why this takes a subclass. The kernel may cap the length below SOMAXCONN.
bool ListeningServer::widenListenQueue() { return ::listen(svr_sock_, SOMAXCONN) == 0; }

// The endpoints are held by reference and must outlive the front. The handlers set in configure()
// capture this, so the front has to stay where it was built.
HttpFront::HttpFront(Endpoints& endpoints, HttpSettings settings)
    : endpoints_(endpoints), settings_(std::move(settings)) {
    configure();
}

void HttpFront::configure() {
    const std::size_t threads = settings_.threads;
    // httplib takes ownership of the queue it is handed.
    server_.new_task_queue = [threads] { return std::make_unique<httplib::ThreadPool>(threads).release(); };
    server_.set_tcp_nodelay(true);
    server_.set_keep_alive_max_count(kKeepAliveMaxRequests);
    server_.set_keep_alive_timeout(kKeepAliveTimeoutSeconds);
    server_.set_read_timeout(kReadTimeoutSeconds);
    server_.set_write_timeout(kWriteTimeoutSeconds);
    server_.set_payload_max_length(kMaxFormBodyBytes);
    server_.set_default_headers({{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}});

    // Handled ends httplib's routing even when the answer is a 404 or 405. Unhandled passes a POST
    // on to the catch-all below and leaves other methods to httplib. The clock is set before the
    // method test so that POST requests are timed too.
    server_.set_pre_routing_handler([this](const Request& request, Response& response) {
        requestStart = Clock::now();
        if (request.method != "GET" && request.method != "HEAD") return httplib::Server::HandlerResponse::Unhandled;
        // httplib never reads the body of a GET, so one that declares a body is refused.
        if (hasBody(request)) {
            apply(Reply::text(kStatusBadRequest, "bad request: body on " + request.method), response);
        } else {
            route(request, response);
        }
        return httplib::Server::HandlerResponse::Handled;
    });
    // The overload with a ContentReader leaves the reading to servePost; with a plain handler
    // httplib would collect the body first. The pattern matches unknown paths as well, so their
    // bodies are also read off the connection.
    server_.Post(".*", [this](const Request& request, Response& response, const httplib::ContentReader& reader) {
        servePost(request, response, reader);
    });
    // Answers filled in by route() or servePost() already have a body and pass unchanged; a bare
    // httplib error gets a short text.
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const Request&, Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        response.set_content(statusText(response.status), std::string(kTextType));
        return httplib::Server::HandlerResponse::Handled;
    }));
    server_.set_exception_handler([](const Request&, Response& response, std::exception_ptr) {
        apply(Reply::text(kStatusServerError, "internal error"), response);
    });
    server_.set_logger([](const Request& request, const Response& response) {
        // A request that httplib turns down before pre-routing has no start time and is logged
        // with zero. The reset below keeps it from being timed from an earlier request on the same
        // thread.
        const auto elapsed = requestStart ? Clock::now() - *requestStart : Clock::duration::zero();
        requestStart.reset();
        writeLogLine(formatRequestLine(request.method, request.path, response.status, elapsed));
    });
}

// Works on the decoded path. With base path "/rank/", "/rank/player_rank.php" leaves the name
// "player_rank.php", while "/rank" without its last slash is a 404. Endpoint and photo names are
// tested before the web folder, so a file there with such a name is not reached.
void HttpFront::route(const Request& request, Response& response) {
    const std::string_view path = request.path;
    if (!path.starts_with(settings_.basePath)) {
        apply(Reply::text(kStatusNotFound, "not found"), response);
        return;
    }
    const std::string_view name = path.substr(settings_.basePath.size());
    const std::string_view query = queryOf(request);
    if (name == kInsertPath) {
        // Registers and updates: never on HEAD.
        if (request.method != "GET") return methodNotAllowed("GET", response);
        const auto key = playerKeyOf(request);
        answer(response, [&] { return endpoints_.playerInsert(query, view(key)); });
    } else if (name == kRankPath) {
        answer(response, [&] { return endpoints_.playerRank(query); });
    } else if (name == kRankingPath) {
        answer(response, [&] { return endpoints_.rankingAll(query); });
    } else if (name == kUploadPath) {
        methodNotAllowed("POST", response);
    } else if (isPhotoName(name)) {
        const auto key = playerKeyOf(request);
        const std::string_view id = name.substr(0, name.size() - kPhotoSuffix.size());
        answer(response, [&] { return endpoints_.downloadPhoto(id, view(key)); });
    } else if (settings_.web != nullptr) {
        // The folder is looked up by the raw target, which WebFolder decodes and checks itself.
        const std::string_view target = request.target;
        const std::string_view rawPath = target.substr(0, target.find('?'));
        // The decoded path passed the prefix test above, but the raw one may differ. "/%72ank/x"
        // decodes to "/rank/x"; cutting the six characters of "/rank/" from the raw form would
        // leave "k/x".
        if (!rawPath.starts_with(settings_.basePath)) return apply(Reply::text(kStatusNotFound, "not found"), response);
        apply(settings_.web->answer({rawPath.substr(settings_.basePath.size()), headerOf(request, "If-None-Match"),
                                     headerOf(request, "If-Modified-Since")}),
              response);
    } else {
        apply(Reply::text(kStatusNotFound, "not found"), response);
    }
}

void HttpFront::servePost(const Request& request, Response& response, const httplib::ContentReader& readBody) {
    // The body is read to its end whatever the answer, so that the connection stays in step for the
    // next request. httplib refuses a declared Content-Length over the limit itself (and skips that
    // body); a chunked body over the limit is read on and dropped, up to kMaxDroppedBodyBytes.
    std::string body;
    std::size_t received = 0;
    // Counting goes on past the limit while appending stops, so body never grows beyond
    // kMaxFormBodyBytes: a piece that would cross the limit is left out whole. Returning false
    // ends the read.
    const bool complete = readBody([&](const char* data, std::size_t length) {
        received += length;
        if (received <= kMaxFormBodyBytes) body.append(data, length);
        return received <= kMaxDroppedBodyBytes;
    });
    if (!complete || received > kMaxFormBodyBytes) {
        // When httplib refuses a declared length itself, the reader fails with nothing received,
        // and the status already set is what tells this case from a connection that broke off.
        const bool tooLarge = received > kMaxFormBodyBytes || response.status == kStatusPayloadTooLarge;
        apply(tooLarge ? Reply::text(kStatusPayloadTooLarge, "request body too large")
                       : Reply::text(kStatusBadRequest, "bad request: incomplete body"),
              response);
        return;
    }

    const std::string_view path = request.path;
    if (path != settings_.basePath + std::string(kUploadPath)) {
        const bool known = path.starts_with(settings_.basePath);
        // A path outside the base path gets an empty name, which matches none of the names below
        // and ends as a 404. A known GET name gets a 405 instead.
        const std::string_view name = known ? path.substr(settings_.basePath.size()) : std::string_view();
        if (name == kInsertPath || name == kRankPath || name == kRankingPath || isPhotoName(name)) {
            return methodNotAllowed("GET", response);
        }
        apply(Reply::text(kStatusNotFound, "not found"), response);
        return;
    }
    const std::string contentType = request.get_header_value("Content-Type");
    // A prefix test, so that a parameter such as "; charset=utf-8" may follow. A missing header
    // reads as an empty string and is refused.
    if (!std::string_view(contentType).starts_with(kFormType)) {
        apply(Reply::text(kStatusBadRequest, "bad request: body must be " + std::string(kFormType)), response);
        return;
    }
    const auto key = playerKeyOf(request);
    answer(response, [&] { return endpoints_.uploadPhoto(body, view(key)); });
}

int HttpFront::bind() {
    // bind_to_any_port returns the port it got, bind_to_port only whether it worked; both failures
    // are folded into -1 for the test below.
    const bool anyPort = settings_.port == 0;
    const int port = anyPort ? server_.bind_to_any_port(settings_.host)
                             : (server_.bind_to_port(settings_.host, settings_.port) ? settings_.port : -1);
    if (port <= 0) {
        throw std::runtime_error("cannot listen on " + settings_.host + ":" + std::to_string(settings_.port));
    }
    // Listening again on a listening socket only changes its queue length.
    if (!server_.widenListenQueue()) throw std::runtime_error("cannot lengthen the listen queue");
    return port;
}

// Blocks the calling thread, so stop() has to come from another one.
bool HttpFront::serve() { return server_.listen_after_bind(); }

void HttpFront::stop() { server_.stop(); }

}  // namespace rankd
