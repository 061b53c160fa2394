// Registrations and uploads per client address, and the photo folder's quota, on the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string_view>

#include "support/database_snapshot.h"
#include "support/rankd_client.h"
#include "support/rankd_process.h"
#include "support/raw_http.h"
#include "support/temp_dir.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

// The number picks both name and key, so players made from different numbers differ in both. The
// id stays unset until registerOk fills it in from the server's answer.
TestPlayer player(std::uint64_t n) {
    TestPlayer p;
    p.name = "Kid" + std::to_string(n);
    p.key = testKey(n);
    return p;
}

TEST(AbuseLimitsTest, RegistrationsPastTheBudgetGet429AndChangeNothing) {
    TempDir dir;
    RankdProcess server(dir.path() / "data", {"--registrations-per-hour", "3"});
    RankdClient client(server.port());
    TestPlayer kids[3] = {player(1), player(2), player(3)};
    for (TestPlayer& kid : kids) client.registerOk(kid);
    // Taken after the three allowed registrations have used up the budget, so a difference found
    // later can only come from the refused one.
    const std::string before = dataSnapshot(dir.path() / "data");

    httplib::Client http("127.0.0.1", server.port());
    // The target below is already percent-encoded (%3D is the = of the Base64 padding), so it has
    // to go out as written.
    http.set_url_encode(false);
    // Sent by hand because registerOk expects success. Key 4 belongs to none of the kids, so the
    // refusal cannot be blamed on a key already in use.
    const auto refused = http.Get("/player_insert.php?flag=1&playername=S2lk&country=VFc%3D&age=7&gender=F",
                                  {{"X-Player-Key", testKey(4)}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    // The wait must be a whole number of seconds, at least 1. If the header is missing, stoi
    // throws on the empty string and the test fails.
    EXPECT_GE(std::stoi(refused->get_header_value("Retry-After")), 1);
    EXPECT_EQ(dataSnapshot(dir.path() / "data"), before);

    EXPECT_EQ(client.submitScore(kids[0], 100).status, 200) << "scores and profiles are not counted";
    EXPECT_EQ(client.updateProfile(kids[0]).status, 200);
    // Only this player has a score, so rank 1 also shows that the 100 points were stored.
    EXPECT_EQ(client.rank(kids[0].id).body, "1");
}

TEST(AbuseLimitsTest, UploadsPastTheBudgetGet429) {
    TempDir dir;
    RankdProcess server(dir.path() / "data", {"--uploads-per-hour", "2"});
    RankdClient client(server.port());
    TestPlayer mia = player(1);
    client.registerOk(mia);
    EXPECT_EQ(client.uploadPhoto(mia, greyJpeg()).status, 200);
    // Another image size gives other bytes, so the download at the end can tell which of the
    // uploads is the stored one.
    EXPECT_EQ(client.uploadPhoto(mia, greyJpeg(16, 16)).status, 200);
    const Answer third = client.uploadPhoto(mia, greyJpeg(32, 32));
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(client.downloadPhoto(mia).body, greyJpeg(16, 16));
}

TEST(AbuseLimitsTest, OnlyATrustedProxyNamesTheClient) {
    TempDir dir;
    // Returns 0 when no answer arrives, which matches neither 200 nor 429, so a lost connection
    // fails the check.
    const auto registration = [](httplib::Client& http, std::uint64_t n, const std::string& forwardedFor) {
        const auto answer =
            http.Get("/player_insert.php?flag=1&playername=S2lk&country=VFc%3D&age=7&gender=F",
                     {{"X-Player-Key", testKey(n)}, {"X-Forwarded-For", forwardedFor}});
        return answer ? answer->status : 0;
    };
    {
        RankdProcess behindProxy(dir.path() / "proxied",
                                 {"--registrations-per-hour", "1", "--trusted-proxy", "127.0.0.1"});
        httplib::Client http("127.0.0.1", behindProxy.port());
        http.set_url_encode(false);
        EXPECT_EQ(registration(http, 1, "192.0.2.1"), 200);
        EXPECT_EQ(registration(http, 2, "198.51.100.9, 192.0.2.2"), 200)
            << "the proxy's own entry is the last";
        EXPECT_EQ(registration(http, 3, "192.0.2.1"), 429);
    }
    RankdProcess direct(dir.path() / "direct", {"--registrations-per-hour", "1"});
    httplib::Client http("127.0.0.1", direct.port());
    http.set_url_encode(false);
    EXPECT_EQ(registration(http, 1, "192.0.2.1"), 200);
    EXPECT_EQ(registration(http, 2, "192.0.2.2"), 429) << "a client cannot name itself anew";
}

// nginx's $proxy_add_x_forwarded_for appends its own entry to what the client sent, on the same line
// or (other proxies) on a line of its own: only the entry the proxy wrote names the client.
TEST(AbuseLimitsTest, BehindAProxyTheClientIsTheEntryTheProxyAddedWhateverTheClientForged) {
    TempDir dir;
    RankdProcess server(dir.path() / "data",
                        {"--registrations-per-hour", "3", "--trusted-proxy", "127.0.0.1"});
    int accepted = 0;
    for (std::uint64_t n = 1; n <= 5; ++n) {
        const std::string forged = "X-Forwarded-For: 10.9.9." + std::to_string(n) + "\r\n";
        const std::string added = n % 2 == 0
                                      ? "X-Forwarded-For: 203.0.113.9:" + std::to_string(40000 + n) + "\r\n"
                                      : "X-Forwarded-For: [::ffff:203.0.113.9]\r\n";
        const RawReply reply = rawExchange(
            server.port(), rawGet("/player_insert.php?flag=1&playername=S2lk&country=VFc%3D&age=7&gender=F",
                                  forged + added + "X-Player-Key: " + testKey(n) + "\r\n"));
        accepted += reply.status == 200 ? 1 : 0;
    }
    EXPECT_EQ(accepted, 3) << "one client, whatever it forged and whichever port the proxy saw";
}

// The table of addresses filled by more than it holds, each entry still spending: a client never
// seen before is limited all the same.
TEST(AbuseLimitsTest, ALimiterFullOfAddressesStillLimitsANewOne) {
    TempDir dir;
    RankdProcess server(dir.path() / "data",
                        {"--registrations-per-hour", "1", "--trusted-proxy", "127.0.0.1"});
    const std::string query = "/player_insert.php?flag=1&playername=S2lk&country=VFc%3D&age=7&gender=F";
    // Keyless registrations: each is counted, then refused as malformed without touching the database.
    constexpr std::size_t kAddresses = 100'500;
    constexpr std::size_t kBatch = 500;
    RawConnection connection(server.port());
    std::size_t answered = 0;
    for (std::size_t first = 0; first < kAddresses; first += kBatch) {
        std::string batch;
        for (std::size_t i = first; i < first + kBatch; ++i) {
            batch += "GET " + query + " HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: 10." +
                     std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." +
                     std::to_string(i & 255) + "\r\n\r\n";
        }
        ASSERT_TRUE(connection.send(batch));
        // Status lines counted as they come, each part of the answers read once (a status line may be
        // split between two reads: the unscanned tail is kept).
        const std::string_view kStatus = "HTTP/1.1 ";
        std::string tail;
        std::size_t statusLines = 0;
        while (statusLines < kBatch) {
            const std::string more = connection.receive(std::chrono::seconds(10));
            ASSERT_FALSE(more.empty()) << "answers stopped after " << answered + statusLines;
            tail += more;
            std::size_t at = 0;
            for (std::size_t found = tail.find(kStatus); found != std::string::npos;
                 found = tail.find(kStatus, at)) {
                ++statusLines;
                at = found + kStatus.size();
            }
            tail.erase(0, std::max(at, tail.size() > kStatus.size() ? tail.size() - kStatus.size() : 0));
        }
        answered += statusLines;
    }
    ASSERT_EQ(answered, kAddresses);

    const auto registration = [&](std::uint64_t n) {
        return rawExchange(
                   server.port(),
                   rawGet(query, "X-Forwarded-For: 192.0.2.77\r\nX-Player-Key: " + testKey(n) + "\r\n"))
            .status;
    };
    EXPECT_EQ(registration(1), 200);
    EXPECT_EQ(registration(2), 429) << "a newcomer to a full table is limited, not waved through";
}

TEST(AbuseLimitsTest, ThePhotoFolderKeepsToItsQuotaCountedFromWhatIsThere) {
    TempDir dir;
    const auto photos = dir.path() / "data" / "photos";
    std::filesystem::create_directories(photos);
    const std::size_t quota = 1024 * 1024;
    const std::string jpeg = greyJpeg();
    // Photos of earlier runs leave room for one more photo, not two.
    std::ofstream(photos / "999.jpg", std::ios::binary)
        << std::string(quota - jpeg.size() - jpeg.size() / 2, 'x');

    // Started only now, so the old photo is already there to be counted. Its temporary stream
    // closed at the end of its statement, which put all bytes in the file.
    RankdProcess server(dir.path() / "data", {"--photo-quota-mb", "1"});
    RankdClient client(server.port());
    TestPlayer mia = player(1);
    TestPlayer leo = player(2);
    client.registerOk(mia);
    client.registerOk(leo);
    EXPECT_EQ(client.uploadPhoto(mia, jpeg).status, 200);
    // Room is left for 1.5 photos. Adding the second upload without taking off the first would
    // need 2 and be refused; counted as a replacement, it leaves half a photo, too little for
    // Leo's.
    EXPECT_EQ(client.uploadPhoto(mia, jpeg).status, 200) << "a photo replaced is counted once";
    const Answer refused = client.uploadPhoto(leo, jpeg);
    EXPECT_EQ(refused.status, 507);
    EXPECT_EQ(refused.body, "photo quota reached");
    EXPECT_EQ(client.downloadPhoto(leo).status, 404);
    EXPECT_EQ(client.downloadPhoto(mia).body, jpeg);
}

}  // namespace
}  // namespace rankd::test
