/*
 * Sends Redis commands from one event loop over a single connection and matches replies to
 * callbacks by order alone. call() formats a command into pending_ and queues its callback in
 * waiting_; flush() moves pending_ into writing_, one write at a time; onData() parses what
 * arrives and takes one callback off the queue for each reply. A broken connection, a reply out of
 * step or a timeout ends in fail(), which empties both buffers and the queue together, so the next
 * connection starts in step. No lock guards this state, so it must be used from the loop's thread.
 */
#include "redis/redis_pipeline.h"

#include <sys/socket.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace rankd {

namespace asio = boost::asio;
using boost::system::error_code;

boost::asio::execution_context::id RedisPipelines::id;

RedisPipeline& RedisPipelines::on(const asio::any_io_executor& loop, const void* owner,
                                  const asio::generic::stream_protocol::endpoint& redis) {
    // The service is created in the loop's context on first use, so each loop has its own map of
    // pipelines.
    auto& pipelines = asio::use_service<RedisPipelines>(asio::query(loop, asio::execution::context));
    auto& pipeline = pipelines.pipelines_[owner];
    if (!pipeline) pipeline = std::make_unique<RedisPipeline>(loop, redis);
    return *pipeline;
}

RedisPipeline::RedisPipeline(asio::any_io_executor loop, asio::generic::stream_protocol::endpoint redis)
    : loop_(std::move(loop)),
      endpoint_(std::move(redis)),
      socket_(loop_),
      timer_(loop_),
      alive_(std::make_shared<bool>(true)) {}

// Closing the socket and timer still leaves their handlers queued; each holds a copy of this flag
// and must check it before touching a member.
RedisPipeline::~RedisPipeline() { *alive_ = false; }

void RedisPipeline::failLater(Done done) {
    asio::post(loop_, [done = std::move(done)] { done(nullptr); });
}

void RedisPipeline::call(const std::vector<std::string_view>& words, Done done) {
    // Only a failed connect or a timeout moves retryAt_; after any other break the next command
    // reconnects at once.
    if (state_ == State::closed && Clock::now() < retryAt_) return failLater(std::move(done));
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string_view word : words) {
        argv.push_back(word.data());
        lengths.push_back(word.size());
    }
    char* command = nullptr;
    const int length =
        redisFormatCommandArgv(&command, static_cast<int>(argv.size()), argv.data(), lengths.data());
    if (length < 0) return failLater(std::move(done));
    pending_.append(command, static_cast<std::size_t>(length));
    redisFreeCommand(command);
    // With nothing waiting, lastProgress_ may be long past and would time this command out at
    // once. While others wait it stays, so new commands cannot put off their timeout.
    if (waiting_.empty()) lastProgress_ = Clock::now();
    waiting_.push_back(std::move(done));
    watchReplies();
    if (state_ == State::closed) return connect();
    // Everything issued until the loop's next turn goes out in one write.
    if (state_ == State::open && !flushPosted_ && writing_.empty()) {
        flushPosted_ = true;
        asio::post(loop_, [this, alive = alive_] {
            if (!*alive) return;
            flushPosted_ = false;
            flush();
        });
    }
}

void RedisPipeline::connect() {
    state_ = State::connecting;
    error_code ignored;
    socket_.close(ignored);
    socket_.async_connect(endpoint_, [this, alive = alive_](error_code error) {
        if (!*alive || state_ != State::connecting) return;
        if (error) {
            retryAt_ = Clock::now() + kRedisReconnectDelay;
            return fail();
        }
        const int family = endpoint_.protocol().family();
        if (family == AF_INET || family == AF_INET6) {
            error_code ignoredOption;
            socket_.set_option(asio::ip::tcp::no_delay(true), ignoredOption);
        }
        // A new reader for each connection, so that half a reply from the old one is not joined to
        // the new stream.
        reader_.reset(redisReaderCreate());
        state_ = State::open;
        read();
        flush();
    });
}

void RedisPipeline::flush() {
    if (state_ != State::open || !writing_.empty() || pending_.empty()) return;
    // The buffer must not change until the write is done, so commands issued meanwhile gather in
    // pending_.
    writing_.swap(pending_);
    asio::async_write(socket_, asio::buffer(writing_), [this, alive = alive_](error_code error, std::size_t) {
        if (!*alive || state_ != State::open) return;
        if (error) return fail();
        writing_.clear();
        flush();  // what was issued meanwhile
    });
}

void RedisPipeline::read() {
    socket_.async_read_some(asio::buffer(readBuffer_),
                            [this, alive = alive_](error_code error, std::size_t n) {
                                if (!*alive || state_ != State::open) return;
                                if (error) return fail();
                                onData(n);
                            });
}

void RedisPipeline::onData(std::size_t bytes) {
    if (redisReaderFeed(reader_.get(), readBuffer_.data(), bytes) != REDIS_OK) return fail();
    while (true) {
        void* parsed = nullptr;
        if (redisReaderGetReply(reader_.get(), &parsed) != REDIS_OK) return fail();
        // The reader keeps an incomplete reply until the next read brings the rest.
        if (parsed == nullptr) break;
        RedisReply reply(static_cast<redisReply*>(parsed));
        if (waiting_.empty()) return fail();  // a reply nobody asked for: out of step
        Done done = std::move(waiting_.front());
        waiting_.pop_front();
        lastProgress_ = Clock::now();
        done(std::move(reply));
        if (state_ != State::open) return;
    }
    read();
}

// Nothing is sent again: a command whose callback gets null may still have been carried out by
// Redis.
void RedisPipeline::fail() {
    error_code ignored;
    socket_.close(ignored);
    state_ = State::closed;
    pending_.clear();
    writing_.clear();
    reader_.reset();
    std::deque<Done> failed;
    failed.swap(waiting_);
    for (Done& done : failed) failLater(std::move(done));
}

// One timer serves the whole queue. With a command sent at 0 ms and a reply at 300 ms while
// another waits, the timer fires at 500 ms, sees 200 ms without progress and is set again for 800
// ms.
void RedisPipeline::watchReplies() {
    if (timerSet_ || waiting_.empty()) return;
    timerSet_ = true;
    timer_.expires_at(lastProgress_ + kRedisTimeout);
    timer_.async_wait([this, alive = alive_](error_code) {
        if (!*alive) return;
        timerSet_ = false;
        if (waiting_.empty()) return;
        if (Clock::now() - lastProgress_ >= kRedisTimeout) {
            retryAt_ = Clock::now() + kRedisReconnectDelay;  // a Redis that hangs is not asked again at once
            return fail();
        }
        watchReplies();
    });
}

}  // namespace rankd
