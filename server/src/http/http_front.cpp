/*
 * Accepts connections on the first event loop and hands each one to a session on the loop picked
 * for it, while one pool serves the work that may block. bind() has to come before serve(), which
 * runs the first loop on the calling thread and the others on threads of their own. stop() posts
 * its work to the first loop, where the acceptor and the timers are used, and serve() returns once
 * the loops are stopped, their threads joined and the pool drained.
 */
#include "http/http_front.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/error_log.h"
#include "common/request_log.h"

namespace rankd {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// When accept fails for want of file descriptors or memory, the next try waits this long.
constexpr std::chrono::milliseconds kAcceptRetry{50};
// Past the cap, up to a quarter more connections are told 503; beyond that they are closed at once.
constexpr std::size_t kBusyAnswersPerCap = 4;
// stop() waits for answers in progress in ticks of kStopTick, kStopTicks at most, so that with what
// the end takes after it the service is gone within half a second of SIGTERM.
constexpr std::chrono::milliseconds kStopTick{10};
// 25 ticks of 10 ms make a grace of 250 ms.
constexpr std::size_t kStopTicks = 25;

// At least one loop, even for 0 threads, because loops_.front() is used throughout; the counts use
// the same number, so that both vectors share their indexes.
std::size_t loopCountFor(std::size_t threads) { return std::max<std::size_t>(1, threads); }

// An io_context cannot be moved, so each is held by pointer; its address then stays fixed for the
// references that handlers keep.
std::vector<std::unique_ptr<asio::io_context>> makeLoops(std::size_t threads) {
    std::vector<std::unique_ptr<asio::io_context>> loops;
    for (std::size_t i = 0; i < loopCountFor(threads); ++i) {
        loops.push_back(std::make_unique<asio::io_context>(1));  // each run by one thread
    }
    return loops;
}

std::vector<std::unique_ptr<LogBatch>> makeLogs(const std::vector<std::unique_ptr<asio::io_context>>& loops) {
    std::vector<std::unique_ptr<LogBatch>> logs;
    for (const auto& loop : loops) logs.push_back(std::make_unique<LogBatch>(*loop));
    return logs;
}

std::vector<std::unique_ptr<ConnectionCount>> makeCounts(std::size_t count) {
    std::vector<std::unique_ptr<ConnectionCount>> counts;
    for (std::size_t i = 0; i < count; ++i) counts.push_back(std::make_unique<ConnectionCount>());
    return counts;
}

// no_descriptors is the limit of this process; ENFILE, the limit of the whole system, has no name
// in asio and is compared by value.
bool isResourceShortage(const error_code& error) {
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
           error == asio::error::no_memory || error.value() == ENFILE;
}

}  // namespace

// Later members read settings_ and not the parameter, which has been moved from by then. The order
// of declaration matters too: the acceptor, the timers and the logs are built on loops_ and so are
// destroyed before it.
HttpFront::HttpFront(Endpoints& endpoints, HttpSettings settings)
    : settings_(std::move(settings)),
      router_(endpoints, settings_.basePath, settings_.web, settings_.limits, settings_.metricsFrom),
      loopCounts_(makeCounts(loopCountFor(settings_.threads))),
      loops_(makeLoops(settings_.threads)),
      logs_(makeLogs(loops_)),
      blocking_(settings_.storageThreads != 0 ? settings_.storageThreads : settings_.threads),
      context_{router_, blocking_.get_executor(), settings_.idleTimeout},
      acceptor_(*loops_.front()),
      acceptRetry_(*loops_.front()),
      stopTimer_(*loops_.front()) {
    router_.countConnectionsWith([this] { return count_.open(); });
}

// Tasks still on the pool finish here, while the members they may use exist.
HttpFront::~HttpFront() { blocking_.join(); }

std::size_t HttpFront::chooseLoop() const {
    return loopForNewConnection(loopCounts_.size(), [this](std::size_t i) { return loopCounts_[i]->open(); });
}

int HttpFront::bind() {
    try {
        tcp::resolver resolver(*loops_.front());
        const auto endpoints = resolver.resolve(settings_.host, std::to_string(settings_.port),
                                                tcp::resolver::passive | tcp::resolver::numeric_service);
        // Only the first address the host resolves to is listened on.
        const tcp::endpoint endpoint = endpoints.begin()->endpoint();
        acceptor_.open(endpoint.protocol());
        acceptor_.set_option(tcp::acceptor::reuse_address(true));
        acceptor_.bind(endpoint);
        acceptor_.listen(asio::socket_base::max_listen_connections);
        // Asked of the socket, since with port 0 the system has chosen the number.
        return acceptor_.local_endpoint().port();
    } catch (const std::exception& error) {
        throw std::runtime_error("cannot listen on " + settings_.host + ":" + std::to_string(settings_.port) +
                                 ": " + error.what());
    }
}

void HttpFront::accept() {
    // The loop is picked before a connection arrives, because the new socket is created on it. The
    // handler itself runs on the acceptor's loop, and one accept is outstanding at a time.
    const std::size_t chosen = chooseLoop();
    asio::io_context& loop = *loops_[chosen];
    LogBatch& log = *logs_[chosen];
    ConnectionCount& loopCount = *loopCounts_[chosen];
    acceptor_.async_accept(loop, [this, &loop, &log, &loopCount](error_code error, tcp::socket socket) {
        if (stopping_ || !acceptor_.is_open()) return;
        if (error) {
            if (isResourceShortage(error)) {
                // Trying again at once would spin, as the connection is still waiting and the
                // shortage still there. When stop() cancels this wait, accept() is called once
                // more and ends at the stopping_ check.
                acceptRetry_.expires_after(kAcceptRetry);
                acceptRetry_.async_wait([this](error_code) { accept(); });
            } else {
                accept();
            }
            return;
        }
        error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        // With a cap of 10,000, connections are served while fewer than 10,000 are open, told 503
        // from 10,000 to 12,499 and closed from 12,500 on.
        const std::size_t open = count_.open();
        const std::size_t cap = settings_.maxConnections;
        // Each session runs on its own loop's thread from its first step on.
        if (open < cap) {
            auto session = std::make_shared<HttpSession>(std::move(socket), context_, count_, loopCount);
            // The posted handler holds the session's shared_ptr, which keeps it alive until its
            // loop gets to it.
            asio::post(loop, [session, &log] { session->start(log); });
        } else if (open < cap + cap / kBusyAnswersPerCap) {
            auto session = std::make_shared<HttpSession>(std::move(socket), context_, count_, loopCount);
            asio::post(loop, [session, &log] { session->refuseBusy(log); });
        }  // else the socket closes here
        accept();
    });
}

bool HttpFront::serve() {
    // The loops wait for stop() even while they have no connection.
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> keepRunning;
    for (auto& loop : loops_) keepRunning.push_back(asio::make_work_guard(*loop));
    accept();
    const auto run = [](asio::io_context& loop) {
        // An exception from a handler leaves run() but does not stop the loop, so run() can be
        // called again and the other connections go on.
        while (true) {
            try {
                loop.run();
                return;
            } catch (const std::exception& error) {
                logError(ErrorKind::internal, error.what());
            }
        }
    };
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < loops_.size(); ++i) threads.emplace_back(run, std::ref(*loops_[i]));
    run(*loops_.front());
    for (auto& thread : threads) thread.join();
    // The pool is joined after the event threads, and the logs are flushed last, when no thread
    // started here is still running.
    blocking_.join();
    for (auto& log : logs_) log->flush();
    return true;
}

void HttpFront::stop() {
    asio::post(*loops_.front(), [this] {
        // The exchange makes a second stop() do nothing, so the countdown is started once.
        if (stopping_.exchange(true)) return;
        error_code ignored;
        acceptor_.close(ignored);
        acceptRetry_.cancel();
        awaitQuiet(kStopTicks);
    });
}

void HttpFront::awaitQuiet(std::size_t ticksLeft) {
    if (count_.answering() == 0 || ticksLeft == 0) {
        if (const std::size_t left = count_.answering(); left > 0)
            writeLogLine("stopping: " + std::to_string(left) + " answers unfinished, dropped");
        // stop() makes run() return despite the work guards; handlers still queued are not run,
        // and are destroyed with their loop.
        for (auto& loop : loops_) loop->stop();
        return;
    }
    stopTimer_.expires_after(kStopTick);
    stopTimer_.async_wait([this, ticksLeft](error_code) { awaitQuiet(ticksLeft - 1); });
}

}  // namespace rankd
