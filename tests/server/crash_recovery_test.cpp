// kill -9 in the middle of a stream of writes: every write the service acknowledged is there after a
// restart.
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "support/service_fixture.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

// Client threads send registrations, scores and photos to one running service and note each write
// in a shared record once its 200 answer has arrived. The main thread sleeps until enough writes
// are noted, kills the process, joins the clients, restarts the service and looks for each noted
// write. The record is guarded by its mutex while the clients run; after the joins it is read
// without a lock.
constexpr int kClientThreads = 4;
constexpr int kPlayersPerThread = 100;  // each: registration, score, every 10th a photo
// At most 4 * (100 + 100 + 10) = 840 writes can be counted. A threshold above that would leave the
// test waiting forever.
constexpr std::size_t kKillAfterAcknowledged = 150;

struct Acknowledged {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t writes = 0;
    std::vector<TestPlayer> registered;
    std::map<std::int64_t, std::int64_t> scores;                         // id -> acknowledged total score
    std::map<std::int64_t, std::pair<std::string, std::string>> photos;  // id -> key, acknowledged JPEG

    // The record and the counter change under one lock, so the waiting thread never sees a count
    // without its data. Notifying after the lock is released lets the woken thread take the mutex
    // at once.
    void count(const std::function<void()>& record) {
        {
            const std::lock_guard lock(mutex);
            record();
            ++writes;
        }
        changed.notify_all();
    }
};

// One client's bounded stream of writes; it stops at the first request without an answer.
void writeUntilKilled(int port, int thread, Acknowledged& acknowledged) {
    RankdClient client(port);
    for (int i = 0; i < kPlayersPerThread; ++i) {
        TestPlayer p;
        p.name = "t" + std::to_string(thread) + "-" + std::to_string(i);
        // Thread 2 with i = 5 gets number 205. Numbers must differ between players, because
        // registering a known key again gives the old id.
        p.key = testKey(static_cast<std::uint64_t>(thread * kPlayersPerThread + i));
        const Answer registration = client.registerPlayer(p);
        if (registration.status != 200) return;
        p.id = std::stoll(registration.body);
        acknowledged.count([&] { acknowledged.registered.push_back(p); });

        // Scores differ between players, for example 3008 for thread 3 with i = 7, so a score
        // stored under the wrong id shows up.
        const std::int64_t score = 1 + thread * 1000 + i;
        if (client.submitScore(p, score).status != 200) return;
        acknowledged.count([&] { acknowledged.scores[p.id] = score; });

        if (i % 10 == 0) {
            const std::string jpeg = greyJpeg(static_cast<std::uint16_t>(8 + i), 8);
            if (client.uploadPhoto(p, jpeg).status != 200) return;
            acknowledged.count([&] { acknowledged.photos[p.id] = {p.key, jpeg}; });
        }
    }
}

TEST_F(ServiceTest, EveryAcknowledgedWriteSurvivesKillMinusNine) {
    Acknowledged acknowledged;
    std::vector<std::thread> clients;
    for (int t = 0; t < kClientThreads; ++t) {
        clients.emplace_back(writeUntilKilled, server_->port(), t, std::ref(acknowledged));
    }
    {
        std::unique_lock lock(acknowledged.mutex);
        acknowledged.changed.wait(lock, [&] { return acknowledged.writes >= kKillAfterAcknowledged; });
    }
    server_->kill9();
    for (auto& client : clients) client.join();

    restart();
    // The checks go from the record to the service only: a write that was stored but whose answer
    // was lost in the kill is no failure.
    for (const TestPlayer& p : acknowledged.registered) {
        EXPECT_EQ(client_.rank(p.id).status, 200) << p.name;
        EXPECT_EQ(client_.registerPlayer(p).body, std::to_string(p.id)) << "the key still names " << p.name;
    }
    const auto stored = storedScores(dataDir());
    for (const auto& [id, score] : acknowledged.scores) {
        // Stops here when the id is missing, since at() would throw.
        ASSERT_TRUE(stored.contains(id)) << "player " << id;
        EXPECT_EQ(stored.at(id), score) << "player " << id;
    }
    for (const auto& [id, keyAndJpeg] : acknowledged.photos) {
        TestPlayer owner;
        owner.id = id;
        owner.key = keyAndJpeg.first;
        EXPECT_EQ(client_.downloadPhoto(owner).body, keyAndJpeg.second) << "photo of " << id;
    }
}

}  // namespace
}  // namespace rankd::test
