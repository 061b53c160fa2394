/*
 * Keeps the ranking in a Redis sorted set that several instances can write to, and treats it as a
 * copy that can be thrown away and rebuilt from the store. Ranks are given only while the ready
 * key exists and this instance has confirmed the set; otherwise the answer is unavailable. A
 * failed write sets missedWrite_, and the watcher thread started by load then deletes the ready
 * key and rebuilds under a lock held in Redis, sending heartbeats each round. Blocking calls
 * borrow a connection from pool_, while askRank goes through a pipeline on the caller's event
 * loop.
 */
#include "redis/redis_leaderboard.h"

#include <openssl/sha.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/error_log.h"
#include "common/request_log.h"
#include "redis/redis_pipeline.h"

namespace rankd {
namespace {

constexpr const char* kSet = "wordlark:ranking";
// Its presence means the set is complete. The finish script sets it; a missed write, a vanished
// instance or markRankingIncomplete removes it.
constexpr const char* kReady = "wordlark:ranking:ready";
constexpr const char* kLock = "wordlark:ranking:rebuild";
// Must stay under one second: the timeval values below put all of it into the microseconds field,
// 500 ms as 500000.
constexpr std::chrono::milliseconds kTimeout{500};
constexpr std::chrono::milliseconds kWatchInterval{500};
// If a rebuild never gets to the finish script, the lock runs out by itself after this time and
// another can start.
constexpr std::chrono::seconds kLockLifetime{120};
constexpr std::size_t kRebuildBatch = 5000;
constexpr const char* kInstances = "wordlark:instances";
constexpr const char* kInstancePrefix = "wordlark:instance:";
// How long an instance's sign of life lasts: several heartbeats, so a busy moment is no death.
constexpr std::chrono::milliseconds kAliveLifetime{3000};

// The rank in one round trip: 1 + the players above the player's score; -1 unknown, -2 incomplete.
constexpr const char* kRankScript = R"lua(
if redis.call('EXISTS', KEYS[2]) == 0 then return -2 end
local score = redis.call('ZSCORE', KEYS[1], ARGV[1])
if not score then return -1 end
return redis.call('ZCOUNT', KEYS[1], '(' .. score, '+inf') + 1
)lua";

// Marks the set complete only if this rebuild still holds the lock (a flush meanwhile took it away).
constexpr const char* kFinishScript = R"lua(
if redis.call('GET', KEYS[2]) ~= ARGV[1] then return 0 end
redis.call('SET', KEYS[1], '1')
redis.call('DEL', KEYS[2])
return 1
)lua";

// This instance's sign of life and its place on the list; then every listed instance whose sign of
// life has run out is taken off, and if there was one the set is marked incomplete. Returns how many.
constexpr const char* kHeartbeatScript = R"lua(
redis.call('SET', ARGV[1] .. ARGV[2], '1', 'PX', ARGV[3])
redis.call('SADD', KEYS[1], ARGV[2])
local gone = 0
for _, id in ipairs(redis.call('SMEMBERS', KEYS[1])) do
  if redis.call('EXISTS', ARGV[1] .. id) == 0 then
    redis.call('SREM', KEYS[1], id)
    gone = gone + 1
  end
end
if gone > 0 then redis.call('DEL', KEYS[2]) end
return gone
)lua";

std::string randomToken() {
    std::random_device random;
    return std::to_string(random()) + "-" + std::to_string(random());
}

// The whole text must be a number: "6380" gives 6380, while "6380x", an empty text or a value too
// large for long long gives nothing.
std::optional<long long> toNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The digest Redis names a script by: SHA-1 of its text, in lower-case hex.
std::string scriptDigest(const char* text) {
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text), std::strlen(text), digest);
    char hex[2 * SHA_DIGEST_LENGTH + 1];
    for (int i = 0; i < SHA_DIGEST_LENGTH; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

// Runs once, from the constructor. If the host cannot be resolved then, endpoint_ stays empty and
// askRank uses the blocking rankOf instead.
std::optional<boost::asio::generic::stream_protocol::endpoint> endpointOf(const RedisAddress& address) {
    namespace asio = boost::asio;
    if (!address.socketPath.empty()) return asio::local::stream_protocol::endpoint(address.socketPath);
    asio::io_context context;
    asio::ip::tcp::resolver resolver(context);
    boost::system::error_code error;
    const auto found = resolver.resolve(address.host, std::to_string(address.port), error);
    if (error || found.empty()) return std::nullopt;
    return asio::generic::stream_protocol::endpoint(found.begin()->endpoint());
}

bool isNoScript(const redisReply* reply) {
    return reply != nullptr && reply->type == REDIS_REPLY_ERROR &&
           std::string_view(reply->str, reply->len).starts_with("NOSCRIPT");
}

}  // namespace

std::optional<RedisAddress> parseRedisUrl(std::string_view url) {
    RedisAddress address;
    if (url.starts_with("redis+unix://")) {
        address.socketPath = std::string(url.substr(13));
        if (address.socketPath.empty() || address.socketPath.front() != '/') return std::nullopt;
        return address;
    }
    if (!url.starts_with("redis://")) return std::nullopt;
    std::string_view rest = url.substr(8);
    if (rest.ends_with('/')) rest.remove_suffix(1);
    const std::size_t colon = rest.rfind(':');
    // Without a colon, substr(0, npos) takes the whole rest and the port keeps its default. From
    // "cache:6380/" the slash is already gone, leaving host cache and port 6380; "cache:6380/0" is
    // refused because "6380/0" is no number.
    address.host = std::string(rest.substr(0, colon));
    if (colon != std::string_view::npos) {
        const auto port = toNumber(rest.substr(colon + 1));
        if (!port || *port < 1 || *port > 65535) return std::nullopt;
        address.port = static_cast<int>(*port);
    }
    if (address.host.empty() || address.host.find('/') != std::string::npos) return std::nullopt;
    return address;
}

// Deleting the ready key makes the rank script answer -2, and deleting the lock makes a rebuild
// already under way fail its final token check, so it cannot mark the set complete again. With
// onlyCheck it just tests that Redis answers.
bool markRankingIncomplete(const RedisAddress& address, bool onlyCheck) {
    const timeval timeout{0, static_cast<suseconds_t>(std::chrono::microseconds(kTimeout).count())};
    const std::unique_ptr<redisContext, void (*)(redisContext*)> context(
        address.socketPath.empty() ? redisConnectWithTimeout(address.host.c_str(), address.port, timeout)
                                   : redisConnectUnixWithTimeout(address.socketPath.c_str(), timeout),
        redisFree);
    if (!context || context->err != 0) return false;
    const std::unique_ptr<redisReply, void (*)(void*)> reply(
        static_cast<redisReply*>(onlyCheck ? redisCommand(context.get(), "PING")
                                           : redisCommand(context.get(), "DEL %s %s", kReady, kLock)),
        freeReplyObject);
    return reply && reply->type != REDIS_REPLY_ERROR;
}

RedisLeaderboard::RedisLeaderboard(RedisAddress address,
                                   std::function<std::unique_ptr<PlayerStore>()> openStore,
                                   std::size_t connections)
    : address_(std::move(address)),
      endpoint_(endpointOf(address_)),
      rankDigest_(scriptDigest(kRankScript)),
      finishDigest_(scriptDigest(kFinishScript)),
      heartbeatDigest_(scriptDigest(kHeartbeatScript)),
      instance_(randomToken()),
      openStore_(std::move(openStore)),
      poolLimit_(connections) {}

RedisLeaderboard::~RedisLeaderboard() {
    {
        const std::lock_guard lock(watchMutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) {
        // The watcher must be gone first: another heartbeat would put the instance back on the
        // list after SREM.
        watcher_.join();
        // A clean stop: off the list, so that nobody takes it for a death.
        command({"SREM", kInstances, instance_});
        command({"DEL", kInstancePrefix + instance_});
    }
}

RedisLeaderboard::Context RedisLeaderboard::connect() const {
    timeval timeout{0, static_cast<suseconds_t>(std::chrono::microseconds(kTimeout).count())};
    Context context(address_.socketPath.empty()
                        ? redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout)
                        : redisConnectUnixWithTimeout(address_.socketPath.c_str(), timeout));
    if (!context || context->err != 0) return nullptr;
    // The timeout given at connect covers only connecting; this one bounds each later read and
    // write.
    redisSetTimeout(context.get(), timeout);
    return context;
}

RedisLeaderboard::Reply RedisLeaderboard::script(const char* text, const std::string& digest,
                                                 std::vector<std::string> keysAndArgs) {
    std::vector<std::string> words{"EVALSHA", digest};
    words.insert(words.end(), keysAndArgs.begin(), keysAndArgs.end());
    std::string error;
    Reply reply = command(words, &error);
    // Any other failure is final here. Only an unknown digest is worth a second try, and EVAL also
    // caches the script, so the next EVALSHA finds it.
    if (reply || !error.starts_with("NOSCRIPT")) return reply;
    words[0] = "EVAL";
    words[1] = text;
    return command(words);
}

// Returns null when no connection could be made, when the exchange failed and when Redis replied
// with an error; only the last fills `error`. After a timeout Redis may still have carried the
// command out, so null means not confirmed rather than not done.
RedisLeaderboard::Reply RedisLeaderboard::command(const std::vector<std::string>& words, std::string* error) {
    Context context;
    {
        const std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            context = std::move(pool_.back());
            pool_.pop_back();
        }
    }
    // Connecting and talking happen outside poolMutex_, so threads wait for each other only while
    // the pool itself is touched.
    if (!context) context = connect();
    if (!context) return nullptr;
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& word : words) {
        argv.push_back(word.data());
        lengths.push_back(word.size());
    }
    Reply reply(static_cast<redisReply*>(
        redisCommandArgv(context.get(), static_cast<int>(argv.size()), argv.data(), lengths.data())));
    if (!reply || context->err != 0) return nullptr;  // the connection is dropped with `context`
    {
        const std::lock_guard lock(poolMutex_);
        if (pool_.size() < poolLimit_) pool_.push_back(std::move(context));
    }
    // An error reply leaves the connection usable, which is why it went back to the pool before
    // this check.
    if (reply->type == REDIS_REPLY_ERROR) {
        if (error != nullptr) *error = std::string(reply->str, reply->len);
        return nullptr;
    }
    return reply;
}

long long RedisLeaderboard::heartbeat() {
    const Reply gone =
        script(kHeartbeatScript, heartbeatDigest_,
               {"2", kInstances, kReady, kInstancePrefix, instance_, std::to_string(kAliveLifetime.count())});
    // -1 stands apart from 0 because watch confirms a ready set only when a heartbeat got through
    // and found nobody gone.
    if (!gone || gone->type != REDIS_REPLY_INTEGER) return -1;
    if (gone->integer > 0)
        writeLogLine("ranking: an instance stopped without a word; rebuilding from the store");
    return gone->integer;
}

// The store passed in is not used, as rebuild opens its own through openStore_. The heartbeat
// comes before ready() because it may delete the ready key. A set found ready is not confirmed
// yet: until watch has done that, rankOf reports unavailable and RankingService asks the store.
void RedisLeaderboard::load(PlayerStore&) {
    started_ = std::chrono::steady_clock::now();
    heartbeat();
    if (!ready() && rebuild()) confirmed_ = true;
    watcher_ = std::thread([this] { watch(); });
}

bool RedisLeaderboard::answering() {
    const Reply reply = command({"PING"});
    return reply && reply->type == REDIS_REPLY_STATUS;
}

bool RedisLeaderboard::ready() {
    const Reply reply = command({"EXISTS", kReady});
    return reply && reply->type == REDIS_REPLY_INTEGER && reply->integer == 1;
}

void RedisLeaderboard::missed() {
    // The exchange keeps this to one log line until watch has cleared the flag.
    if (!missedWrite_.exchange(true))
        writeLogLine("ranking: a score did not reach Redis; rebuilding once it answers");
}

void RedisLeaderboard::setScore(PlayerId id, Score score) {
    // ZADD replies with the number of members added, 0 for a changed score, so any reply that is
    // not an error is success.
    if (!command({"ZADD", kSet, std::to_string(score), std::to_string(id)})) missed();
}

void RedisLeaderboard::setScores(const std::vector<std::pair<PlayerId, Score>>& scores) {
    // ZADD without a pair is an error, which would be taken for a missed write and set off a
    // rebuild.
    if (scores.empty()) return;
    std::vector<std::string> words{"ZADD", kSet};
    for (const auto& [id, score] : scores) {
        words.push_back(std::to_string(score));
        words.push_back(std::to_string(id));
    }
    if (!command(words)) missed();
}

void RedisLeaderboard::addPlayer(PlayerId id) {
    // NX: a score that another request wrote since the registration committed is newer than this 0.
    if (!command({"ZADD", kSet, "NX", "0", std::to_string(id)})) missed();
}

void RedisLeaderboard::removePlayer(PlayerId id) {
    if (!command({"ZREM", kSet, std::to_string(id)})) missed();
}

BoardRank RedisLeaderboard::rankFrom(const redisReply* reply) {
    if (reply == nullptr || reply->type != REDIS_REPLY_INTEGER || reply->integer == -2) {
        // Wakes the watcher so that it looks at Redis now instead of at the end of its interval.
        wake_.notify_all();
        return {BoardRank::State::unavailable, 0};
    }
    if (reply->integer == -1) return {BoardRank::State::unknownPlayer, 0};
    return {BoardRank::State::ranked, static_cast<std::uint64_t>(reply->integer)};
}

BoardRank RedisLeaderboard::rankOf(PlayerId id) {
    if (!confirmed()) return {BoardRank::State::unavailable, 0};
    return rankFrom(script(kRankScript, rankDigest_, {"2", kSet, kReady, std::to_string(id)}).get());
}

void RedisLeaderboard::askRank(PlayerId id, const boost::asio::any_io_executor& loop, RankDone done) {
    if (!confirmed()) return done({BoardRank::State::unavailable, 0});
    if (!endpoint_) return done(rankOf(id));
    RedisPipeline& pipeline = RedisPipelines::on(loop, this, *endpoint_);
    const std::string idText = std::to_string(id);
    // The callback keeps its own idText, because the EVAL repeat needs it after this method has
    // returned.
    pipeline.call({"EVALSHA", rankDigest_, "2", kSet, kReady, idText},
                  [this, &pipeline, idText, done = std::move(done)](RedisReply reply) {
                      if (!isNoScript(reply.get())) return done(rankFrom(reply.get()));
                      // Redis restarted and lost its scripts: EVAL loads it again.
                      pipeline.call({"EVAL", kRankScript, "2", kSet, kReady, idText},
                                    [this, done](RedisReply again) { done(rankFrom(again.get())); });
                  });
}

std::size_t RedisLeaderboard::size() {
    const Reply reply = command({"ZCARD", kSet});
    return reply && reply->type == REDIS_REPLY_INTEGER ? static_cast<std::size_t>(reply->integer) : 0;
}

std::optional<Score> RedisLeaderboard::scoreOf(PlayerId id) {
    const Reply reply = command({"ZSCORE", kSet, std::to_string(id)});
    if (!reply || reply->type != REDIS_REPLY_STRING) return std::nullopt;
    const auto score = toNumber({reply->str, reply->len});
    return score ? std::optional<Score>(*score) : std::nullopt;
}

std::uint64_t RedisLeaderboard::rankOfScore(Score score) {
    // The parenthesis excludes the score itself, so equal scores share a rank: among 900, 700 and
    // 700, one score is above 700 and its rank is 2.
    const Reply reply = command({"ZCOUNT", kSet, "(" + std::to_string(score), "+inf"});
    return 1 + (reply && reply->type == REDIS_REPLY_INTEGER ? static_cast<std::uint64_t>(reply->integer) : 0);
}

void RedisLeaderboard::watch() {
    std::unique_lock lock(watchMutex_);
    while (!stopping_) {
        wake_.wait_for(lock, kWatchInterval);
        if (stopping_) break;
        // Redis calls and a rebuild can take long; with the lock released the destructor can set
        // stopping_ meanwhile, and the loop condition sees it before the next wait.
        lock.unlock();
        if (missedWrite_ && command({"DEL", kReady})) missedWrite_ = false;  // Redis is back: start over
        const long long gone = heartbeat();
        if (!ready()) {
            if (rebuild()) confirmed_ = true;
        } else if (!confirmed() && gone == 0 &&
                   std::chrono::steady_clock::now() - started_ > kAliveLifetime + kWatchInterval) {
            // Every sign of life from before the start has run out, none was missing: complete.
            confirmed_ = true;
        }
        lock.lock();
    }
}

bool RedisLeaderboard::rebuild() {
    const std::string token = randomToken();
    const Reply locked = command({"SET", kLock, token, "NX", "EX", std::to_string(kLockLifetime.count())});
    if (!locked || locked->type != REDIS_REPLY_STATUS) return false;  // another instance rebuilds
    try {
        // The old set may hold scores that missed writes: start from nothing, then add.
        if (!command({"DEL", kSet})) return false;
        // Opened after the DEL: a score written to the set before the DEL was in the store
        // already, so this reading finds it.
        const auto store = openStore_();
        // NX keeps a score that setScore wrote during the rebuild, which is newer than the one
        // read here.
        std::vector<std::string> words{"ZADD", kSet, "NX"};
        bool complete = true;
        const auto flush = [&] {
            // Three words are the bare command, so nothing is sent for an empty batch. A full one
            // has 3 + 2 * 5000 = 10003 words.
            if (words.size() > 3 && !command(words)) complete = false;
            words.resize(3);
        };
        store->forEachScore([&](PlayerId id, Score score) {
            words.push_back(std::to_string(score));
            words.push_back(std::to_string(id));
            if (words.size() >= 3 + 2 * kRebuildBatch) flush();
        });
        flush();
        if (!complete) return false;
        // Gives 0 when the lock has expired or been deleted meanwhile; this rebuild then leaves
        // the ready key alone and watch looks again on its next round.
        const Reply finished = script(kFinishScript, finishDigest_, {"2", kReady, kLock, token});
        const bool done = finished && finished->type == REDIS_REPLY_INTEGER && finished->integer == 1;
        if (done) writeLogLine("ranking: rebuilt from the store");
        return done;
    } catch (const StorageError& error) {
        logError(ErrorKind::ranking, std::string("rebuild failed: ") + error.what());
        return false;
    }
}

}  // namespace rankd
