#pragma once
// The board shared by several service instances: a Redis sorted set of player id -> total score.
//
// Each instance writes a player's score after its commit to PostgreSQL, the source of truth. When the
// set is missing or marked incomplete (Redis restarted empty, or an instance could not reach it for a
// write), one instance rebuilds it from PostgreSQL while the others go on; until it is complete,
// ranks are answered by the store. A rebuild only adds players not written meanwhile (ZADD NX), so
// a write that lands during the rebuild is never overwritten by the older value the rebuild read.
//
// An instance killed between its commit and its Redis write leaves that score behind in the set. So
// every instance says it is alive every half second (a key that lives a few seconds) and is listed
// while it runs; one that vanished from the list's keys without taking itself off has stopped without
// a word, and the set is rebuilt from PostgreSQL. A clean stop takes the instance off the list.
//
// A set found complete at start may still miss what an instance killed just before wrote to
// PostgreSQL alone: its sign of life lasts a few seconds more. So an instance answers no rank from the
// set until it has confirmed it since its own start: by rebuilding it, or by finding it complete once
// every sign of life older than its start has run out. Until then ranks come from the store.
//
// Keys (prefix "wordlark:"): "ranking" the sorted set, "ranking:ready" set once it is complete,
// "ranking:rebuild" the lock of the instance rebuilding, "instances" the running instances,
// "instance:<id>" each one's sign of life.
#include <hiredis/hiredis.h>

#include <boost/asio/generic/stream_protocol.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ranking/leaderboard.h"

namespace rankd {

// Where to reach Redis: "redis://HOST:PORT" or "redis+unix:///PATH/TO/SOCKET".
struct RedisAddress {
    std::string host;
    int port = 6379;
    std::string socketPath;  // set for a Unix socket
};
std::optional<RedisAddress> parseRedisUrl(std::string_view url);

// For players added to the store behind the instances' backs (the bulk loader): marks the set
// incomplete and takes the rebuild lock away (so a rebuild that read the store before cannot mark it
// complete), so that ranks come from the store until one is rebuilt with them. False when Redis did
// not answer. `onlyCheck`: whether Redis answers, changing nothing.
bool markRankingIncomplete(const RedisAddress& address, bool onlyCheck = false);

class RedisLeaderboard final : public Leaderboard {
public:
    // `openStore` gives the rebuild its own connection to the store, apart from the service's.
    RedisLeaderboard(RedisAddress address, std::function<std::unique_ptr<PlayerStore>()> openStore,
                     std::size_t connections);
    ~RedisLeaderboard() override;

    void load(PlayerStore& store) override;
    void setScore(PlayerId id, Score score) override;
    void setScores(const std::vector<std::pair<PlayerId, Score>>& scores) override;  // one ZADD
    BoardRank rankOf(PlayerId id) override;
    // On the loop's own pipelined connection (see redis_pipeline.h), one per loop.
    void askRank(PlayerId id, const boost::asio::any_io_executor& loop, RankDone done) override;
    void addPlayer(PlayerId id) override;
    void removePlayer(PlayerId id) override;
    std::size_t size() override;
    bool shared() const override { return true; }
    std::optional<Score> scoreOf(PlayerId id) override;
    std::uint64_t rankOfScore(Score score) override;

    bool answering() override;
    bool complete() override { return confirmed() && ready(); }
    // Whether the set is complete now (for tests and the start-up line).
    bool ready();

private:
    struct ContextFree {
        void operator()(redisContext* context) const { redisFree(context); }
    };
    using Context = std::unique_ptr<redisContext, ContextFree>;
    struct ReplyFree {
        void operator()(redisReply* reply) const { freeReplyObject(reply); }
    };
    using Reply = std::unique_ptr<redisReply, ReplyFree>;

    // A command on a pooled connection; nullptr when Redis could not be reached or answered an error
    // (with `error` set to its text when given).
    Reply command(const std::vector<std::string>& words, std::string* error = nullptr);
    // Runs a Lua script by its digest, so that Redis does not read and hash the text each time; sends
    // the text once when Redis does not know it (after a restart).
    Reply script(const char* text, const std::string& digest, std::vector<std::string> keysAndArgs);
    Context connect() const;
    // The rank script's reply as a rank (null: no reply).
    BoardRank rankFrom(const redisReply* reply);
    void missed();
    // Says this instance is alive; when another one stopped without a word, has the set rebuilt.
    // Returns how many had.
    long long heartbeat();
    // Whether ranks may come from the set (see above).
    bool confirmed() const { return confirmed_.load(std::memory_order_acquire); }
    void watch();
    bool rebuild();

    RedisAddress address_;
    // Where the event loops' pipelines connect; unset when the host name did not resolve at start
    // (then ranks take the pooled connections, which resolve on each connect).
    std::optional<boost::asio::generic::stream_protocol::endpoint> endpoint_;
    std::string rankDigest_;
    std::string finishDigest_;
    std::string heartbeatDigest_;
    std::string instance_;  // this instance's id among the running ones
    std::function<std::unique_ptr<PlayerStore>()> openStore_;
    std::mutex poolMutex_;
    std::vector<Context> pool_;
    std::size_t poolLimit_;
    std::atomic<bool> missedWrite_{false};  // a write did not reach Redis: rebuild once it answers
    std::atomic<bool> confirmed_{false};
    std::chrono::steady_clock::time_point started_;

    std::mutex watchMutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread watcher_;
};

}  // namespace rankd
