#pragma once
// One connection to Redis on one event loop, without waiting: commands issued during one turn of the
// loop go out in one write (pipelined), replies are parsed as they arrive (hiredis's reader) and
// handed to the commands' callbacks in order. Used from its loop's thread only.
//
// A command that cannot be answered (Redis unreachable, the connection broken, no reply within
// kRedisTimeout) gets a null reply; after a failed connect, commands fail at once for
// kRedisReconnectDelay before the next try. Every callback runs on the loop, never inside call().
#include <hiredis/hiredis.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/generic/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rankd {

inline constexpr std::chrono::milliseconds kRedisTimeout{500};
inline constexpr std::chrono::milliseconds kRedisReconnectDelay{500};

struct RedisReplyFree {
    void operator()(redisReply* reply) const { freeReplyObject(reply); }
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;

class RedisPipeline {
public:
    using Done = std::function<void(RedisReply)>;  // null: no answer (an error reply is an answer)

    RedisPipeline(boost::asio::any_io_executor loop, boost::asio::generic::stream_protocol::endpoint redis);
    ~RedisPipeline();
    RedisPipeline(const RedisPipeline&) = delete;
    RedisPipeline& operator=(const RedisPipeline&) = delete;

    void call(const std::vector<std::string_view>& words, Done done);

private:
    using Clock = std::chrono::steady_clock;
    struct ReaderFree {
        void operator()(redisReader* reader) const { redisReaderFree(reader); }
    };

    void connect();
    void flush();
    void read();
    void onData(std::size_t bytes);
    void fail();
    void watchReplies();
    // Gives `done` its null reply on the loop, after the current step.
    void failLater(Done done);

    boost::asio::any_io_executor loop_;
    boost::asio::generic::stream_protocol::endpoint endpoint_;
    boost::asio::generic::stream_protocol::socket socket_;
    boost::asio::steady_timer timer_;
    std::unique_ptr<redisReader, ReaderFree> reader_;
    enum class State { closed, connecting, open } state_ = State::closed;
    Clock::time_point retryAt_{};
    std::string pending_;  // formatted commands not yet written
    std::string writing_;  // the write in progress
    bool flushPosted_ = false;
    std::deque<Done> waiting_;  // one per command written or pending, in order
    Clock::time_point lastProgress_{};
    bool timerSet_ = false;
    std::array<char, 16 * 1024> readBuffer_{};
    std::shared_ptr<bool> alive_;  // handlers that outlive the pipeline find it false
};

// The pipelines of one event loop, one per owner (a board), closed with the loop.
class RedisPipelines final : public boost::asio::execution_context::service {
public:
    static boost::asio::execution_context::id id;
    explicit RedisPipelines(boost::asio::execution_context& context) : service(context) {}

    // The pipeline of `owner` on the loop of `loop`, made on first use.
    static RedisPipeline& on(const boost::asio::any_io_executor& loop, const void* owner,
                             const boost::asio::generic::stream_protocol::endpoint& redis);

private:
    void shutdown() override { pipelines_.clear(); }
    std::map<const void*, std::unique_ptr<RedisPipeline>> pipelines_;
};

}  // namespace rankd
