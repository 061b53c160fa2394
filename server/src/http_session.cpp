/*
 * Runs one HTTP connection as a chain of asynchronous steps: wait for bytes, read the header, read
 * the body, dispatch, send, and start again while keep-alive holds. Each pending handler owns a
 * shared_ptr to the session, so a step that returns without starting another lets the session end
 * and the connection close. A request that fails a check is answered through refuse(), after which
 * linger() drains the input. The steps follow one another and share their state through members,
 * without locks.
 */
#include "http_session.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <utility>

#include "endpoints.h"
#include "request_log.h"

namespace rankd {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 16 * 1024;
// Beast buffers throw when asked to grow past their limit, so this must stay at least kReadChunk,
// which awaitRequest() and linger() request from an empty buffer.
constexpr std::size_t kBufferLimit = 2 * kMaxHeaderBytes;
constexpr unsigned kDefaultVersion = 11;
constexpr int kStatusExpectationFailed = 417;
constexpr int kStatusServiceUnavailable = 503;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kDefaultCacheControl = "no-store";

// Without a '?' find returns npos and substr takes the whole target. The log therefore shows paths
// without their queries.
std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// IPv4 clients of a dual-stack socket show as IPv4, so that they are counted as such.
std::string addressOf(const asio::ip::tcp::socket& socket) {
    error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    // A client that has already hung up has no remote endpoint any more.
    if (error) return "-";
    const asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

}  // namespace

// The peer address is read once, up front, because it can't be asked for after a disconnect. It is
// read from stream_, which must therefore be declared before peer_.
HttpSession::HttpSession(asio::ip::tcp::socket socket, const SessionContext& context, ConnectionCount& count)
    : stream_(std::move(socket)),
      context_(context),
      count_(count),
      hold_(count),
      buffer_(kBufferLimit),
      peer_(addressOf(stream_.socket())),
      started_(std::chrono::steady_clock::now()) {}

HttpSession::~HttpSession() {
    // Covers a session destroyed between dispatch() and onSent(), for instance with its handlers
    // still queued at shutdown. answering_ pairs one endAnswer with each beginAnswer.
    if (answering_) count_.endAnswer();
}

// The session must already be owned by a shared_ptr, or shared_from_this() throws.
void HttpSession::start() { awaitRequest(); }

void HttpSession::refuseBusy() {
    refuse({kStatusServiceUnavailable, "busy, try again"});
}

void HttpSession::awaitRequest() {
    // A Beast parser takes a single message, so each request gets a new one. The log names are
    // cleared so that a header that can't be parsed is not logged under the previous request.
    parser_.emplace();
    configureParser(*parser_, kMaxFormBodyBytes);
    logMethod_.clear();
    logPath_.clear();
    if (buffer_.size() > 0) return readHeader();  // the next request came with the last one
    // The first bytes are awaited on their own: waiting between requests counts against
    // idleTimeout, and the header timeout and the logged duration start only when something has
    // arrived.
    stream_.expires_after(context_.idleTimeout);
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code error, std::size_t n) {
        if (error) return;  // gone, or idle too long
        self->buffer_.commit(n);
        self->readHeader();
    });
}

void HttpSession::readHeader() {
    started_ = std::chrono::steady_clock::now();
    stream_.expires_after(kHeaderTimeout);
    http::async_read_header(stream_, buffer_, *parser_, [self = shared_from_this()](error_code error, std::size_t) {
        self->onHeader(error);
    });
}

void HttpSession::onHeader(error_code error) {
    if (error) {
        if (!isDisconnect(error)) refuse(refusalFor(error));
        return;
    }
    const auto& head = parser_->get();
    // Copied, because the parser gives its message away in dispatch() while the log line is
    // written after sending. Set before checkHead() so that a refused request is logged by name.
    logMethod_ = std::string(head.method_string());
    logPath_ = std::string(pathOf(head.target()));
    if (const auto refusal = checkHead(*parser_)) return refuse(*refusal);
    // Trailer fields of a chunked body join the same field set, so the count is taken before the
    // body for checkTrailer() to compare with.
    fieldsAtHead_ = fieldCount(*parser_);
    startBody(*parser_);
    if (parser_->is_done()) return dispatch();

    const auto expect = head[http::field::expect];
    if (expect.empty()) return readBody();
    // The client is holding its body back until told to go on. The interim answer must be written
    // out before the body is read, and an unknown expectation is refused without inviting the
    // body.
    if (!boost::beast::iequals(expect, "100-continue")) return refuse({kStatusExpectationFailed, "expectation failed"});
    stream_.expires_after(kWriteTimeout);
    asio::async_write(stream_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](error_code writeError, std::size_t) {
                          if (!writeError) self->readBody();
                      });
}

void HttpSession::readBody() {
    stream_.expires_after(kBodyTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code error, std::size_t) { self->onBody(error); });
}

void HttpSession::onBody(error_code error) {
    if (error) {
        if (error == http::error::body_limit || !isDisconnect(error)) refuse(refusalFor(error));
        return;
    }
    if (const auto refusal = checkTrailer(*parser_, fieldsAtHead_)) return refuse(*refusal);
    dispatch();
}

void HttpSession::dispatch() {
    // Kept in a member because the blocking branch reads it on another thread after this function
    // has returned.
    request_ = parser_->release();
    answering_ = true;
    count_.beginAnswer();
    keepAlive_ = request_.keep_alive();
    if (!context_.router.mayBlock(request_)) return send(context_.router.answer(request_, peer_), keepAlive_);
    asio::post(context_.blockingWork, [self = shared_from_this()] {
        HttpAnswer answer = self->context_.router.answer(self->request_, self->peer_);
        // Back to the stream's own executor, since a stream must not be used from two threads at
        // once. The blocking thread only computes the answer.
        asio::post(self->stream_.get_executor(), [self, answer = std::move(answer)]() mutable {
            self->send(std::move(answer), self->keepAlive_);
        });
    });
}

void HttpSession::send(HttpAnswer answer, bool keepAlive) {
    keepAlive_ = keepAlive;
    // A refusal can come before a header was read, or halfway through one. Version and method are
    // unknown then, and the answer goes out as HTTP/1.1 with its body.
    const bool headerRead = parser_ && parser_->is_header_done();
    const unsigned version = headerRead ? parser_->get().version() : kDefaultVersion;
    const bool head = headerRead && parser_->get().method() == http::verb::head;

    Response& response = response_.emplace(static_cast<http::status>(answer.status), version);
    response.set(http::field::content_type, answer.contentType);
    bool cacheControlSet = false;
    for (const auto& [name, value] : answer.headers) {
        response.set(name, value);
        cacheControlSet = cacheControlSet || boost::beast::iequals(name, "Cache-Control");
    }
    if (!cacheControlSet) response.set(http::field::cache_control, kDefaultCacheControl);
    response.set("X-Content-Type-Options", "nosniff");
    response.body() = std::move(answer.body);
    response.keep_alive(keepAlive);
    // Derives Content-Length from the body, so it has to follow the move above.
    response.prepare_payload();

    // The serializer refers to the response, and the write uses both after send() has returned;
    // hence they are members, released in onSent() with the serializer first.
    Serializer& serializer = serializer_.emplace(response);
    stream_.expires_after(kWriteTimeout);
    const auto done = [self = shared_from_this()](error_code error, std::size_t) { self->onSent(error); };
    // HEAD gets the header alone, with the Content-Length of the body that is not sent.
    if (head) {
        http::async_write_header(stream_, serializer, done);
    } else {
        http::async_write(stream_, serializer, done);
    }
}

void HttpSession::onSent(error_code error) {
    // Comes before response_ is reset, as the status is read from it. Failed writes are logged
    // too, and their answer count is given back before the error ends the session.
    writeLogLine(formatRequestLine(logMethod_, logPath_, response_->result_int(),
                                   std::chrono::steady_clock::now() - started_));
    serializer_.reset();
    response_.reset();
    if (answering_) {
        answering_ = false;
        count_.endAnswer();
    }
    if (error) return;
    if (lingerAfterSend_) return linger();
    if (!keepAlive_) {
        error_code ignored;
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        return;
    }
    awaitRequest();
}

// Closes after the answer, because the unread rest of the request could not be told from the start
// of the next one.
void HttpSession::refuse(const Refusal& refusal) {
    lingerAfterSend_ = true;
    send(HttpAnswer{refusal.status, refusal.reason, kTextType, {}}, false);
}

void HttpSession::linger() {
    // Closing a socket with unread input can make TCP send a reset, which may destroy the answer
    // before the client has read it. So the sending side is shut first, then input is read and
    // dropped until the client closes, the deadline passes or kLingerBytes is exceeded.
    if (lingered_ == 0) {
        error_code ignored;
        stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        stream_.expires_after(kLingerTimeout);
        buffer_.clear();
    }
    stream_.async_read_some(buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code error, std::size_t n) {
        self->lingered_ += n + 1;  // + 1: never 0 again, so the deadline is set only once
        if (error || self->lingered_ > kLingerBytes) return;
        self->buffer_.clear();
        self->linger();
    });
}

}  // namespace rankd
