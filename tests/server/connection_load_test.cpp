// Many idle, slow or hostile connections at once: a normal request is still answered, memory stays
// bounded, the connection cap answers 503, and SIGTERM still ends the service at once. On the real
// program over loopback; each test holds at most a few thousand sockets for a few seconds.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/raw_http.h"
#include "support/service_fixture.h"

namespace rankd::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kIdleConnections = 2000;
constexpr std::size_t kSlowClients = 500;
constexpr std::size_t kBombConnections = 8;
constexpr std::size_t kBombBytesPerConnection = 64 * 1024 * 1024;
constexpr std::size_t kMiB = 1024 * 1024;
// Growth of the service's memory under a bomb; the benchmark reports the figure of a release build.
constexpr std::size_t kBombMemoryBound = 100 * kMiB;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps freed memory in quarantine, so release shows only without it.
constexpr bool kMemoryIsReleased = false;
#else
constexpr bool kMemoryIsReleased = true;
#endif
// Well above the service's deadline for a header block (10 s), well below a stalled front's.
constexpr auto kNormalAnswerTimeout = 2s;

const std::string kRankingRequest = "GET /ranking_all.php? HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Both ends of every held connection live in this process and in the service.
void needDescriptors(std::size_t connections) {
    const std::size_t limit = raiseOpenFileLimit();
    if (limit < connections + 256)
        GTEST_SKIP() << "needs an open-file limit of " << connections + 256 << ", have " << limit;
}

// A request on a fresh connection, answered within kNormalAnswerTimeout.
void expectNormalRequestAnswered(int port) {
    const auto start = Clock::now();
    const RawReply reply = rawExchange(port, rawGet("/ranking_all.php?"), kNormalAnswerTimeout);
    const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    EXPECT_EQ(reply.status, 200) << "after " << elapsed << " ms";
    std::printf("normal request answered in %.2f ms\n", elapsed);
}

using ConnectionLoadTest = ServiceTest;

TEST_F(ConnectionLoadTest, IdleKeptAliveConnectionsHoldUpNobody) {
    needDescriptors(kIdleConnections);
    // The connections must stay open while the rest are made, however slowly a busy machine makes them.
    server_ =
        std::make_unique<RankdProcess>(dataDir() / "idle", std::vector<std::string>{"--idle-seconds", "120"});
    std::vector<RawConnection> idle;
    idle.reserve(kIdleConnections);
    std::size_t answered = 0;
    for (std::size_t i = 0; i < kIdleConnections; ++i) {
        idle.emplace_back(server_->port());
        ASSERT_TRUE(idle.back().send(kRankingRequest));
        answered += idle.back().receive(2s).starts_with("HTTP/1.1 200") ? 1 : 0;
    }
    EXPECT_EQ(answered, kIdleConnections) << "every connection had its request answered and is now idle";
    expectNormalRequestAnswered(server_->port());
}

TEST_F(ConnectionLoadTest, SlowHeadersHoldUpNobodyAndSigtermStillEndsAtOnce) {
    needDescriptors(kSlowClients);
    std::vector<RawConnection> slow;
    for (std::size_t i = 0; i < kSlowClients; ++i) {
        slow.emplace_back(server_->port());
        ASSERT_TRUE(slow.back().send("GET /ranking_all.php? HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    }
    for (int round = 0; round < 3; ++round) {
        for (auto& connection : slow) connection.send("a");
        expectNormalRequestAnswered(server_->port());
    }
    const auto start = Clock::now();
    const int status = server_->stop();
    const auto elapsed = Clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_LT(elapsed, 1s) << "SIGTERM took " << std::chrono::duration<double>(elapsed).count() << " s";
}

TEST_F(ConnectionLoadTest, AHeaderTrickleIsDroppedAtItsDeadline) {
    RawConnection trickle(server_->port());
    ASSERT_TRUE(trickle.send("GET /ranking_all.php? HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "));
    const auto start = Clock::now();
    bool dropped = false;
    while (!dropped && Clock::now() - start < 15s) {
        trickle.send("a");
        dropped = trickle.closedWithin(500ms);
    }
    EXPECT_TRUE(dropped) << "a header block that never ends is dropped";
    EXPECT_GE(Clock::now() - start, 9s) << "but not before its deadline";
}

// After an answer (written under a 30 s deadline) the connection waits for the next request for
// the keep-alive time alone, and is then closed.
TEST_F(ConnectionLoadTest, AKeptAliveConnectionIsClosedAtItsIdleDeadline) {
    RawConnection kept(server_->port());
    ASSERT_TRUE(kept.send(kRankingRequest));
    ASSERT_TRUE(kept.receive(2s).starts_with("HTTP/1.1 200"));
    const auto answered = Clock::now();
    EXPECT_FALSE(kept.closedWithin(4s)) << "kept for its keep-alive time";
    EXPECT_TRUE(kept.closedWithin(3s)) << "and closed when it is over, not at the answer's deadline";
    EXPECT_LT(Clock::now() - answered, 7s);
}

// Sends `bytes` of `prefix` then endless `filler` until the service closes or `total` bytes went out.
std::size_t bomb(int port, const std::string& prefix, const std::string& filler, std::size_t total) {
    RawConnection connection(port);
    if (!connection.send(prefix)) return 0;
    std::size_t sent = prefix.size();
    while (sent < total && connection.send(filler)) sent += filler.size();
    return sent;
}

void expectBombsBounded(RankdProcess& server, const std::string& prefix, const std::string& filler) {
    const ProcessMemory before = memoryOf(server.pid());
    std::atomic<std::size_t> accepted{0};
    std::vector<std::thread> bombers;
    for (std::size_t i = 0; i < kBombConnections; ++i) {
        bombers.emplace_back([&] {
            const std::size_t sent = bomb(server.port(), prefix, filler, kBombBytesPerConnection);
            if (sent >= kBombBytesPerConnection) ++accepted;
        });
    }
    for (auto& bomber : bombers) bomber.join();
    const ProcessMemory after = memoryOf(server.pid());
    EXPECT_EQ(accepted.load(), 0u) << "every bomb was cut off";
    EXPECT_LT(after.peak - std::min(after.peak, before.resident), kBombMemoryBound)
        << "peak " << after.peak / kMiB << " MiB, " << before.resident / kMiB << " MiB before";
    if (kMemoryIsReleased) {
        EXPECT_LT(after.resident - std::min(after.resident, before.resident), 16 * kMiB) << "released after";
    }
    std::printf("memory: %zu MiB before, peak %zu MiB, %zu MiB after\n", before.resident / kMiB,
                after.peak / kMiB, after.resident / kMiB);
    expectNormalRequestAnswered(server.port());
}

TEST_F(ConnectionLoadTest, AHeaderBombIsCutOffWithMemoryBounded) {
    const RawReply refused = rawExchange(
        server_->port(), "GET / HTTP/1.1\r\nHost: x\r\n" + std::string(64 * 1024, 'X') + ": 1\r\n\r\n");
    EXPECT_EQ(refused.status, 431);
    expectBombsBounded(*server_, "GET /ranking_all.php? HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                       "X-Bomb: " + std::string(1000, 'a') + "\r\n");
}

TEST_F(ConnectionLoadTest, AChunkedBodyBombIsCutOffWithMemoryBounded) {
    expectBombsBounded(
        *server_,
        "POST /playerimage.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n",
        "4000\r\n" + std::string(0x4000, 'A') + "\r\n");
}

TEST(ConnectionCapTest, PastTheCapAConnectionGets503AndTheRestGoOn) {
    constexpr std::size_t kCap = 20;
    TempDir dir;
    // The held connections wait between requests for as long as the test may take on a busy
    // machine: one dropped for idling would free a place and let the request past the cap in.
    RankdProcess server(dir.path() / "data",
                        {"--max-connections", std::to_string(kCap), "--idle-seconds", "3600"});
    std::vector<RawConnection> held;
    for (std::size_t i = 0; i < kCap; ++i) {
        held.emplace_back(server.port());
        ASSERT_TRUE(held.back().send(kRankingRequest));
        ASSERT_TRUE(held.back().receive(30s).starts_with("HTTP/1.1 200"));
    }
    const RawReply busy = rawExchange(server.port(), rawGet("/ranking_all.php?"), 30s);
    EXPECT_EQ(busy.status, 503) << busy.head;
    EXPECT_TRUE(busy.closed);

    // The service sees the hang-up when its loop next turns; until then the place is still taken.
    held.pop_back();
    bool answered = false;
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!answered && std::chrono::steady_clock::now() < giveUp) {
        answered = rawExchange(server.port(), rawGet("/ranking_all.php?"), 30s).status == 200;
    }
    EXPECT_TRUE(answered) << "a freed place is taken again";
}

}  // namespace
}  // namespace rankd::test
