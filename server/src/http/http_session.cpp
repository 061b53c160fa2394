#include "http/http_session.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include <sys/sendfile.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/request_log.h"
#include "protocol/endpoints.h"

namespace rankd {
namespace {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using boost::system::error_code;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kBufferLimit = 2 * kMaxHeaderBytes;
constexpr unsigned kDefaultVersion = 11;
constexpr int kStatusExpectationFailed = 417;
constexpr int kStatusServiceUnavailable = 503;
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kDefaultCacheControl = "no-store";
constexpr int kStatusNotModified = 304;
// The most one sendfile call moves from a file to the socket; the kernel takes what the socket's
// buffer has room for and the rest waits until the client reads.
constexpr std::size_t kFileChunk = 256 * 1024;

std::string_view pathOf(std::string_view target) { return target.substr(0, target.find('?')); }

// IPv4 clients of a dual-stack socket show as IPv4, so that they are counted as such.
std::string addressOf(const asio::ip::tcp::socket& socket) {
    error_code error;
    const auto endpoint = socket.remote_endpoint(error);
    if (error) return "-";
    const asio::ip::address address = endpoint.address();
    if (address.is_v6() && address.to_v6().is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    }
    return address.to_string();
}

}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, const SessionContext& context, ConnectionCount& count,
                         ConnectionCount& loopCount)
    : socket_(std::move(socket)),
      timer_(socket_.get_executor()),
      context_(context),
      count_(count),
      hold_(count),
      loopHold_(loopCount),
      buffer_(kBufferLimit),
      peer_(addressOf(socket_)),
      started_(Clock::now()) {
    error_code ignored;
    socket_.non_blocking(true, ignored);  // writes that would wait return at once (see send)
}

HttpSession::~HttpSession() {
    if (answering_) count_.endAnswer();
}

void HttpSession::start(LogBatch& log) {
    log_ = &log;
    awaitRequest();
}

void HttpSession::refuseBusy(LogBatch& log) {
    log_ = &log;
    recordConnectionRefused();
    refuse({kStatusServiceUnavailable, "busy, try again"});
}

void HttpSession::expireAfter(Clock::duration timeout) {
    deadline_ = Clock::now() + timeout;
    if (timerSet_ && timerAt_ <= deadline_) return;  // it fires first and waits again for the rest
    timerAt_ = deadline_;
    timer_.expires_at(deadline_);  // cancels a wait for a later time
    timerSet_ = true;
    waitForDeadline();
}

void HttpSession::waitForDeadline() {
    // A weak hold: a connection that has ended goes away without waiting for its deadline.
    timer_.async_wait([weak = weak_from_this(), at = timerAt_](error_code error) {
        const auto self = weak.lock();
        if (!self || self->timerAt_ != at) return;  // gone, or waiting for another time now
        self->timerSet_ = false;
        // No deadline while the answer is being made (storage may take its time); send() sets one.
        if (error || self->preparing_) return;
        if (Clock::now() < self->deadline_) {
            self->timerAt_ = self->deadline_;
            self->timer_.expires_at(self->deadline_);
            self->timerSet_ = true;
            return self->waitForDeadline();
        }
        error_code ignored;
        self->socket_.close(ignored);  // what is pending ends with operation_aborted
    });
}

void HttpSession::awaitRequest() {
    parser_.emplace();
    configureParser(*parser_, kMaxFormBodyBytes);
    logMethod_.clear();
    logPath_.clear();
    if (buffer_.size() > 0) {
        // The next request came with the last one: taken on the next turn of the loop, so that a
        // long run of pipelined requests never nests these calls.
        return asio::post(socket_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
    }
    expireAfter(context_.idleTimeout);
    socket_.async_read_some(buffer_.prepare(kReadChunk),
                            [self = shared_from_this()](error_code error, std::size_t n) {
                                if (error) return;  // gone, or idle too long
                                self->buffer_.commit(n);
                                self->readHeader();
                            });
}

void HttpSession::readHeader() {
    started_ = Clock::now();
    expireAfter(kHeaderTimeout);
    parseHeader();
}

void HttpSession::parseHeader() {
    // A request usually arrives whole in one read: its header block is parsed here at once, which
    // saves the read operation's round through the event loop. Whatever is not complete yet is left
    // to the library's read, which reads on, under the same limits, from what was parsed so far.
    error_code error;
    const std::size_t used = parser_->put(buffer_.data(), error);
    buffer_.consume(used);
    if (error && error != http::error::need_more) return onHeader(error);
    if (parser_->is_header_done()) return onHeader({});
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](error_code error, std::size_t) { self->onHeader(error); });
}

void HttpSession::onHeader(error_code error) {
    if (error) {
        if (!isDisconnect(error)) {
            const auto bytes = buffer_.data();
            refuse(refusalFor(error, {static_cast<const char*>(bytes.data()), bytes.size()}));
        }
        return;
    }
    const auto& head = parser_->get();
    logMethod_ = std::string(head.method_string());
    logPath_ = std::string(pathOf(head.target()));
    if (const auto refusal = checkHead(*parser_)) return refuse(*refusal);
    fieldsAtHead_ = fieldCount(*parser_);
    startBody(*parser_);
    if (parser_->is_done()) return dispatch();

    const auto expect = head[http::field::expect];
    if (expect.empty()) return readBody();
    if (!boost::beast::iequals(expect, "100-continue"))
        return refuse({kStatusExpectationFailed, "expectation failed"});
    expireAfter(kWriteTimeout);
    asio::async_write(socket_, asio::buffer(kContinue.data(), kContinue.size()),
                      [self = shared_from_this()](error_code writeError, std::size_t) {
                          if (!writeError) self->readBody();
                      });
}

void HttpSession::readBody() {
    expireAfter(kBodyTimeout);
    http::async_read(socket_, buffer_, *parser_,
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
    request_ = parser_->release();
    preparing_ = true;
    answering_ = true;
    count_.beginAnswer();
    keepAlive_ = request_.keep_alive();
    switch (context_.router.schedulingOf(request_)) {
        case Scheduling::eventThread:
            return send(context_.router.answer(request_, peer_), keepAlive_);
        case Scheduling::mayWait:
            // A rank from a shared board: answered from the board's reply, on this loop.
            return context_.router.answer(request_, peer_, {socket_.get_executor(), context_.blockingWork},
                                          [self = shared_from_this()](HttpAnswer answer) {
                                              self->send(std::move(answer), self->keepAlive_);
                                          });
        case Scheduling::storageThread:
            break;
    }
    asio::post(context_.blockingWork, [self = shared_from_this()] {
        HttpAnswer answer = self->context_.router.answer(self->request_, self->peer_);
        asio::post(self->socket_.get_executor(), [self, answer = std::move(answer)]() mutable {
            self->send(std::move(answer), self->keepAlive_);
        });
    });
}

void HttpSession::send(HttpAnswer answer, bool keepAlive) {
    preparing_ = false;
    keepAlive_ = keepAlive;
    const bool headerRead = parser_ && parser_->is_header_done();
    const unsigned version = headerRead ? parser_->get().version() : kDefaultVersion;
    const bool head = headerRead && parser_->get().method() == http::verb::head;

    answer_ = std::move(answer);
    Response& response = response_.emplace(static_cast<http::status>(answer_.status), version);
    response.set(http::field::content_type, answer_.contentType);
    bool cacheControlSet = false;
    for (const auto& [name, value] : answer_.headers) {
        response.set(name, value);
        cacheControlSet = cacheControlSet || boost::beast::iequals(name, "Cache-Control");
    }
    if (!cacheControlSet) response.set(http::field::cache_control, kDefaultCacheControl);
    response.set("X-Content-Type-Options", "nosniff");
    const std::string_view content = answer_.content();
    response.body() = Body::value_type(content.data(), content.size());
    response.keep_alive(keepAlive);
    if (answer_.file) {
        response.content_length(answer_.fileSize);
    } else if (answer_.status != kStatusNotModified) {
        response.prepare_payload();  // a 304 has no Content-Length (RFC 9110 8.6)
    }

    Serializer& serializer = serializer_.emplace(response);
    expireAfter(kWriteTimeout);
    // Most answers fit in the socket's send buffer: written at once, they are done without a round
    // through the event loop. What does not fit goes out as the client takes it. A file follows its
    // header straight from the disk (never on HEAD).
    const bool headerOnly = head || answer_.file;
    fileSent_ = 0;
    error_code error;
    if (headerOnly) {
        http::write_header(socket_, serializer, error);
    } else {
        http::write(socket_, serializer, error);
    }
    const auto afterHeader = [this, head](error_code writeError) {
        if (writeError || head || !answer_.file) return onSent(writeError);
        sendFile();
    };
    if (error != asio::error::would_block) return afterHeader(error);
    const auto done = [self = shared_from_this(), afterHeader](error_code writeError, std::size_t) {
        afterHeader(writeError);
    };
    if (headerOnly) {
        http::async_write_header(socket_, serializer, done);
    } else {
        http::async_write(socket_, serializer, done);
    }
}

void HttpSession::sendFile() {
    while (fileSent_ < answer_.fileSize) {
        off_t offset = static_cast<off_t>(fileSent_);
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(kFileChunk, answer_.fileSize - fileSent_));
        const ssize_t sent = ::sendfile(socket_.native_handle(), answer_.file->get(), &offset, chunk);
        if (sent > 0) {
            fileSent_ += static_cast<std::uint64_t>(sent);
            expireAfter(kWriteTimeout);  // a client that takes the file, however slowly, keeps it coming
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return socket_.async_wait(asio::socket_base::wait_write,
                                      [self = shared_from_this()](error_code error) {
                                          if (error) return self->onSent(error);
                                          self->sendFile();
                                      });
        }
        // The file shrank under us, or the socket failed: the answer cannot be whole, so the
        // connection ends with it.
        return onSent(sent < 0 ? error_code(errno, boost::system::system_category())
                               : error_code(asio::error::eof));
    }
    onSent({});
}

void HttpSession::onSent(error_code error) {
    const auto elapsed = Clock::now() - started_;
    log_->add(formatRequestLine(logMethod_, logPath_, response_->result_int(), elapsed));
    recordRequest(context_.router.endpointOf(logPath_), response_->result_int(), elapsed);
    serializer_.reset();
    response_.reset();
    answer_ = {};
    if (answering_) {
        answering_ = false;
        count_.endAnswer();
    }
    if (error) return;
    if (lingerAfterSend_) return linger();
    if (!keepAlive_) {
        error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        return;
    }
    awaitRequest();
}

void HttpSession::refuse(const Refusal& refusal) {
    lingerAfterSend_ = true;
    send(HttpAnswer::from(Reply::text(refusal.status, refusal.reason)), false);
}

void HttpSession::linger() {
    if (lingered_ == 0) {
        error_code ignored;
        socket_.shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
        expireAfter(kLingerTimeout);
        buffer_.clear();
    }
    socket_.async_read_some(
        buffer_.prepare(kReadChunk), [self = shared_from_this()](error_code error, std::size_t n) {
            self->lingered_ += n + 1;  // + 1: never 0 again, so the deadline is set only once
            if (error || self->lingered_ > kLingerBytes) return;
            self->buffer_.clear();
            self->linger();
        });
}

}  // namespace rankd
