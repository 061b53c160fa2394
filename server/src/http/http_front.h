#pragma once
// The HTTP side of the service: event loops (Boost.Asio, HTTP by Boost.Beast), one per thread, for a
// fixed number of threads. Connections up to a cap are handed to the loops (a few to one loop before
// the next, see loopForNewConnection), each to an HttpSession that lives on its loop alone (no
// hand-over between threads on the way of a request).
// Requests whose answer may wait on storage run on a separate pool (as large as the loops unless
// set), so that the event threads only ever wait for the network. Past the cap a connection gets 503
// and is closed.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "http/http_session.h"
#include "http/log_batch.h"
#include "http/request_router.h"
#include "http/web_folder.h"
#include "protocol/endpoints.h"

namespace rankd {

inline constexpr std::size_t kDefaultMaxConnections = 10'000;

// A loop takes this many connections before the next loop is given any. A loop woken for one
// ready connection then often finds others ready too, instead of every request waking a thread
// of its own; past loops x this many, connections are spread evenly.
inline constexpr std::size_t kConnectionsPerLoopFirst = 8;

// The loop (of `loops`) for a new connection, given each loop's open connections `openOf(i)`: the
// first one below kConnectionsPerLoopFirst, else the first of the least busy.
template <typename OpenOf>
std::size_t loopForNewConnection(std::size_t loops, OpenOf openOf) {
    std::size_t least = 0;
    std::size_t leastOpen = loops > 0 ? openOf(0) : 0;
    for (std::size_t i = 0; i < loops; ++i) {
        const std::size_t open = openOf(i);
        if (open < kConnectionsPerLoopFirst) return i;
        if (open < leastOpen) {
            least = i;
            leastOpen = open;
        }
    }
    return least;
}

struct HttpSettings {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::string basePath = "/";
    std::size_t threads = 2;         // event threads
    const WebFolder* web = nullptr;  // the web page under the base path, when there is one
    std::size_t maxConnections = kDefaultMaxConnections;
    AbuseLimits limits;
    std::chrono::seconds idleTimeout = kIdleTimeout;  // a kept-alive connection's wait for its next request
    std::size_t storageThreads = 0;                   // threads for requests that may block; 0: `threads`
    std::string metricsFrom{kDefaultMetricsFrom};     // who may read /metrics (see request_router.h)
};

class HttpFront {
public:
    HttpFront(Endpoints& endpoints, HttpSettings settings);
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds the listening socket and returns its port; throws std::runtime_error on failure.
    int bind();
    // Serves until stop(); false when serving failed.
    bool serve();
    // From any thread: stops accepting, lets answers in progress finish (for a short grace) and
    // makes serve() return.
    void stop();

private:
    void accept();
    std::size_t chooseLoop() const;
    void awaitQuiet(std::size_t ticksLeft);

    HttpSettings settings_;
    RequestRouter router_;
    ConnectionCount count_;
    // One per loop; before the loops, since sessions left in them at the end hold their counts.
    std::vector<std::unique_ptr<ConnectionCount>> loopCounts_;
    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;  // loops_[0] also accepts
    std::vector<std::unique_ptr<LogBatch>> logs_;                  // one per loop
    boost::asio::thread_pool blocking_;
    SessionContext context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer acceptRetry_;
    boost::asio::steady_timer stopTimer_;
    std::atomic<bool> stopping_{false};
};

}  // namespace rankd
