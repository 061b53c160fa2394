// A disk that fills up while the service is stopped: it starts again, serves every read, answers
// writes with a storage error that changes nothing, and takes writes again once there is room.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/database_snapshot.h"
#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/test_jpeg.h"
#include "support/tmpfs_mount.h"

namespace rankd::test {
namespace {

// Runs the service on a small memory-backed disk, stores a player, a score and a photo, stops it,
// fills the disk and starts it again. Snapshots of the data before and after the refused writes
// show that nothing changed. The test is skipped where such a disk cannot be mounted.
constexpr std::size_t kDiskBytes = 8 * 1024 * 1024;

TEST(FullDiskTest, ARestartOnAFullDiskServesReadsAndRefusesWrites) {
    TmpfsMount disk(kDiskBytes);
    if (!disk.available()) GTEST_SKIP() << disk.whyNot();
    const auto data = disk.path() / "data";
    TestPlayer mia;
    mia.key = testKey(1);
    const std::string photo = greyJpeg();
    {
        RankdProcess server(data);
        RankdClient client(server.port());
        client.registerOk(mia);
        ASSERT_EQ(client.submitScore(mia, 300).status, 200);
        ASSERT_EQ(client.uploadPhoto(mia, photo).status, 200);
    }
    ASSERT_GT(disk.fill(), 0u);
    const std::string before = dataSnapshot(data);

    RankdProcess server(data);
    RankdClient client(server.port());
    EXPECT_EQ(client.rank(mia.id).body, "1");
    const auto list = nlohmann::json::parse(client.rankingAll().body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["total_score"], 300);
    EXPECT_EQ(client.downloadPhoto(mia).body, photo);

    TestPlayer leo;
    leo.name = "Leo";
    leo.key = testKey(2);
    // The braced list sends all three writes in order before the first answer is checked.
    for (const Answer& write : {client.submitScore(mia, 400), client.registerPlayer(leo),
                                client.uploadPhoto(mia, greyJpeg(16, 16))}) {
        EXPECT_EQ(write.status, 500);
        EXPECT_EQ(write.body, "storage error");
    }
    EXPECT_EQ(dataSnapshot(data), before) << "a refused write changed nothing";
    EXPECT_EQ(client.rank(mia.id).body, "1");

    disk.drain();
    EXPECT_EQ(client.submitScore(mia, 400).status, 200) << "writes come back with the room";
    // Read from the stored data, not from an answer of the service.
    EXPECT_EQ(storedScores(data).at(mia.id), 400);
}

}  // namespace
}  // namespace rankd::test
