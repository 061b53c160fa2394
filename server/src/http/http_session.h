#pragma once
// One client connection on the event loop: reads requests one after another under deadlines, has
// them answered by the router, writes the answers, and closes when the client, a deadline or a
// refusal says so. Every step is a callback on the connection's strand; nothing here waits.
//
// Deadlines: the idle timeout (kIdleTimeout unless set) for the first byte of a request (on a new
// connection and between kept-alive requests), kHeaderTimeout from that byte to the end of the header block,
// kBodyTimeout for the body, kWriteTimeout for each answer. A client past one is dropped without an answer.
// Moving a deadline later only notes it (the timer, when it fires early, waits again for the rest),
// so that a kept-alive request costs no timer system calls.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/span_body.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "http/http_answer.h"
#include "http/log_batch.h"
#include "http/request_framing.h"
#include "http/request_router.h"

namespace rankd {

inline constexpr std::chrono::seconds kIdleTimeout{5};
inline constexpr std::chrono::seconds kHeaderTimeout{10};
inline constexpr std::chrono::seconds kBodyTimeout{60};
inline constexpr std::chrono::seconds kWriteTimeout{30};
// After a refusal the rest of what the client sends is read and dropped, for at most this long and
// this many bytes, so that the answer is not lost to a reset.
inline constexpr std::chrono::seconds kLingerTimeout{2};
inline constexpr std::size_t kLingerBytes = 8 * 1024 * 1024;

// Counts the open connections (a session holds one count from start to end) and the requests being
// answered (from the end of their reading to the end of their answer's writing).
class ConnectionCount {
public:
    std::size_t open() const { return open_.load(std::memory_order_relaxed); }
    std::size_t answering() const { return answering_.load(std::memory_order_acquire); }
    void beginAnswer() { answering_.fetch_add(1, std::memory_order_acq_rel); }
    void endAnswer() { answering_.fetch_sub(1, std::memory_order_acq_rel); }

    class Hold {
    public:
        explicit Hold(ConnectionCount& count) : count_(count) {
            count_.open_.fetch_add(1, std::memory_order_relaxed);
        }
        ~Hold() { count_.open_.fetch_sub(1, std::memory_order_relaxed); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ConnectionCount& count_;
    };

private:
    std::atomic<std::size_t> open_{0};
    std::atomic<std::size_t> answering_{0};
};

struct SessionContext {
    RequestRouter& router;
    boost::asio::any_io_executor blockingWork;  // where Scheduling::storageThread requests are answered
    std::chrono::seconds idleTimeout = kIdleTimeout;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    // `count` counts every connection of the service, `loopCount` those of the session's loop.
    HttpSession(boost::asio::ip::tcp::socket socket, const SessionContext& context, ConnectionCount& count,
                ConnectionCount& loopCount);
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Serves requests until the connection ends; `log` is the batch of the connection's loop.
    void start(LogBatch& log);
    // Answers 503 to whatever the client sends first and closes: the service is at its connection cap.
    void refuseBusy(LogBatch& log);

private:
    using Clock = std::chrono::steady_clock;

    // The body is a view of answer_'s bytes, which stay put until the answer is written.
    using Body = boost::beast::http::span_body<const char>;
    using Response = boost::beast::http::response<Body>;
    using Serializer = boost::beast::http::response_serializer<Body>;

    void awaitRequest();
    void readHeader();
    void parseHeader();
    void onHeader(boost::system::error_code error);
    void readBody();
    void onBody(boost::system::error_code error);
    void dispatch();
    void send(HttpAnswer answer, bool keepAlive);
    void onSent(boost::system::error_code error);
    // The rest of answer_'s file, from fileSent_ on.
    void sendFile();
    void refuse(const Refusal& refusal);
    void linger();
    // The connection is dropped once `timeout` has passed from now, unless a later call moves it.
    void expireAfter(Clock::duration timeout);
    void waitForDeadline();

    boost::asio::ip::tcp::socket socket_;
    boost::asio::steady_timer timer_;
    Clock::time_point deadline_;
    bool timerSet_ = false;  // timer_ waits, until timerAt_
    Clock::time_point timerAt_;
    LogBatch* log_ = nullptr;
    const SessionContext& context_;
    ConnectionCount& count_;
    ConnectionCount::Hold hold_;
    ConnectionCount::Hold loopHold_;
    boost::beast::flat_buffer buffer_;
    std::optional<RequestParser> parser_;
    HttpRequest request_;
    HttpAnswer answer_;
    std::optional<Response> response_;
    std::optional<Serializer> serializer_;
    std::size_t fieldsAtHead_ = 0;
    bool keepAlive_ = false;
    bool lingerAfterSend_ = false;
    bool answering_ = false;  // counted in count_.answering()
    bool preparing_ = false;  // from the end of reading a request to the start of sending its answer
    std::string peer_;        // the address the connection comes from
    std::string logMethod_;
    std::string logPath_;
    Clock::time_point started_;
    std::size_t lingered_ = 0;
    std::uint64_t fileSent_ = 0;  // bytes of answer_'s file sent so far
};

}  // namespace rankd
