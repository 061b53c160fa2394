// The event loop's own connection to Redis, against a real Redis started by the test: replies reach
// the commands that asked, in a pipeline of many, and a Redis that is gone or silent gives null
// replies in bounded time instead of a stall.
#include "redis/redis_pipeline.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/steady_timer.hpp>

#include <map>
#include <optional>
#include <string>

#include "support/throwaway_servers.h"

namespace rankd {
namespace {

namespace asio = boost::asio;

// A reply as text: the string, status or error text, the integer, or "(nil)"; nullopt for no reply.
std::optional<std::string> textOf(const RedisReply& reply) {
    if (!reply) return std::nullopt;
    switch (reply->type) {
        case REDIS_REPLY_STRING:
        case REDIS_REPLY_STATUS:
        case REDIS_REPLY_ERROR:
            return std::string(reply->str, reply->len);
        case REDIS_REPLY_INTEGER:
            return std::to_string(reply->integer);
        case REDIS_REPLY_NIL:
            return "(nil)";
        default:
            return "(other)";
    }
}

class RedisPipelineTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = test::throwawayServersMissing(); !missing.empty())
            GTEST_SKIP() << missing;
        redis_.emplace();
    }

    asio::generic::stream_protocol::endpoint endpoint() const {
        return asio::local::stream_protocol::endpoint(redis_->socketPath());
    }

    // Runs the loop until `count` replies (null ones included) have come in, for 10 s at most.
    void runUntil(const std::size_t& replies, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (replies < count && std::chrono::steady_clock::now() < deadline) {
            loop_.restart();  // a loop that ran out of work stops, until told to go on
            loop_.run_one_for(std::chrono::milliseconds(50));
        }
        ASSERT_EQ(replies, count) << "replies within 10 s";
    }

    // Runs the loop for `duration` of real time (the pipeline's own timers are real ones).
    void runFor(std::chrono::milliseconds duration) {
        asio::steady_timer timer(loop_, duration);
        bool over = false;
        timer.async_wait([&](boost::system::error_code) { over = true; });
        while (!over) {
            loop_.restart();
            loop_.run_one();
        }
    }

    std::optional<test::RedisServer> redis_;
    asio::io_context loop_;
};

TEST_F(RedisPipelineTest, RepliesOfAPipelineReachTheCommandsThatAskedInOrder) {
    redis_->command({"ZADD", "board", "50", "a", "70", "b"});
    RedisPipeline pipeline(loop_.get_executor(), endpoint());
    constexpr int kCommands = 2000;  // one turn of the loop: all of them in one write
    std::map<int, std::optional<std::string>> got;
    std::map<int, std::string> expected;
    std::size_t replies = 0;
    for (int i = 0; i < kCommands; ++i) {
        const std::string value = "v" + std::to_string(i);
        const auto done = [&, i](RedisReply reply) {
            got[i] = textOf(reply);
            ++replies;
        };
        switch (i % 4) {
            case 0:
                pipeline.call({"ECHO", value}, done);
                expected[i] = value;
                break;
            case 1:
                pipeline.call({"INCR", "counter"}, done);
                expected[i] = std::to_string(i / 4 + 1);
                break;
            case 2:  // an error reply in the middle leaves the ones after it in step
                pipeline.call({"EVALSHA", std::string(40, '0'), "0"}, done);
                expected[i] = "NOSCRIPT No matching script. Please use EVAL.";
                break;
            default:
                pipeline.call({"ZSCORE", "board", i % 8 == 3 ? "a" : "nobody"}, done);
                expected[i] = i % 8 == 3 ? "50" : "(nil)";
        }
    }
    EXPECT_EQ(replies, 0u) << "no callback runs inside call()";
    runUntil(replies, kCommands);
    for (int i = 0; i < kCommands; ++i) EXPECT_EQ(got[i], expected[i]) << "command " << i;
}

TEST_F(RedisPipelineTest, RedisGoneGivesNullRepliesAndItIsFoundAgainWhenBack) {
    RedisPipeline pipeline(loop_.get_executor(), endpoint());
    std::size_t replies = 0;
    std::optional<std::string> last;
    const auto record = [&](RedisReply reply) {
        last = textOf(reply);
        ++replies;
    };
    pipeline.call({"PING"}, record);
    runUntil(replies, 1);
    EXPECT_EQ(last, "PONG");

    redis_->kill();
    pipeline.call({"PING"}, record);  // the connection breaks
    runUntil(replies, 2);
    EXPECT_EQ(last, std::nullopt);
    pipeline.call({"PING"}, record);  // no Redis to connect to
    runUntil(replies, 3);
    EXPECT_EQ(last, std::nullopt);

    redis_->start();
    runFor(kRedisReconnectDelay);  // a failed connect is not tried again before this
    pipeline.call({"PING"}, record);
    runUntil(replies, 4);
    EXPECT_EQ(last, "PONG");
}

TEST_F(RedisPipelineTest, ARedisThatNeverAnswersTimesOut) {
    const std::string path = redis_->socketPath() + ".silent";
    asio::local::stream_protocol::acceptor silent(loop_, asio::local::stream_protocol::endpoint(path));
    asio::local::stream_protocol::socket held(loop_);
    silent.async_accept(held, [](boost::system::error_code) {});  // accepts, then never reads
    RedisPipeline pipeline(loop_.get_executor(), asio::local::stream_protocol::endpoint(path));
    std::size_t replies = 0;
    std::optional<std::string> last = "not yet";
    const auto started = std::chrono::steady_clock::now();
    pipeline.call({"PING"}, [&](RedisReply reply) {
        last = textOf(reply);
        ++replies;
    });
    runUntil(replies, 1);
    EXPECT_EQ(last, std::nullopt);
    EXPECT_GE(std::chrono::steady_clock::now() - started, kRedisTimeout);
}

}  // namespace
}  // namespace rankd
