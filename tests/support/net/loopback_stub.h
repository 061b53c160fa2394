#pragma once
// A tiny HTTP/1.1 server on a free loopback port, for answers the real ranking service never gives: it
// records every request exactly as it arrived (request line, headers, body) and answers each with what
// the test's reply function returns, or holds the connection open without answering until it stops.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace wordlark::testing {

struct StubRequest {
    std::string method;
    std::string target;  // the raw request target: path and query, undecoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The value of the header `name` (compared without regard to case); none when absent.
    std::optional<std::string> header(const std::string& name) const;
};

struct StubReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    bool hold = false;  // no answer for now: the connection stays open until `answerHeld` or the stub stops
    bool drop = false;  // the connection is closed at once without an answer, as by a service that is down
};

class LoopbackStub {
public:
    using ReplyFn = std::function<StubReply(const StubRequest&)>;

    explicit LoopbackStub(ReplyFn reply);
    ~LoopbackStub();
    LoopbackStub(const LoopbackStub&) = delete;
    LoopbackStub& operator=(const LoopbackStub&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string baseUrl() const;

    std::vector<StubRequest> requests() const;
    std::size_t count() const;
    void setReply(ReplyFn reply);
    // Requests whose connection is held open without an answer.
    std::size_t heldCount() const;
    // Answers every held request, oldest first, with what `reply` returns for it (on the caller's thread).
    void answerHeld(const ReplyFn& reply);

private:
    void serve();
    void handle(int client);
    StubReply replyTo(const StubRequest& request);
    static void answer(int client, const StubReply& reply);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    ReplyFn reply_;
    std::vector<StubRequest> requests_;
    std::vector<std::pair<int, StubRequest>> held_;  // guarded by mutex_
    std::thread thread_;
};

// A loopback port on which nothing listens: connections to it are refused.
int deadLoopbackPort();

}  // namespace wordlark::testing
