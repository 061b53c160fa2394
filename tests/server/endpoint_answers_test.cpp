// What each endpoint answers, checked on the real program over loopback.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "support/raw_http.h"
#include "support/service_fixture.h"
#include "support/test_encoding.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

using nlohmann::json;
using EndpointAnswersTest = ServiceTest;

// The number only selects the key, and registration tells players apart by key, so tests use a
// different n for each player. Age and gender keep TestPlayer's defaults, and the id is filled in
// by registerOk.
TestPlayer player(std::uint64_t n, std::string name = "Mia", std::string country = "TW") {
    TestPlayer p;
    p.name = std::move(name);
    p.country = std::move(country);
    p.key = testKey(n);
    return p;
}

// Each test starts with an empty service, so the ids are known in advance: 1, then 2. Comparing
// the whole body also rules out a line break or other text around the number.
TEST_F(EndpointAnswersTest, RegistrationAnswersTheNewIdAsTheWholeBody) {
    const Answer first = client_.registerPlayer(player(1));
    const Answer second = client_.registerPlayer(player(2, "Leo"));
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "1");
    EXPECT_EQ(second.body, "2");
    EXPECT_EQ(first.contentType, "text/plain; charset=utf-8");
}

// The key decides, not the name: a client that never saw the first answer can simply ask again.
// The second request neither adds a row nor renames the player, so the list still has one entry,
// "Mia".
TEST_F(EndpointAnswersTest, RegistrationRepeatedWithTheSameKeyGivesTheSameId) {
    TestPlayer mia = player(1);
    client_.registerOk(mia);
    mia.name = "Mia again";
    EXPECT_EQ(client_.registerPlayer(mia).body, std::to_string(mia.id));
    EXPECT_EQ(json::parse(client_.rankingAll().body).size(), 1u);
    EXPECT_EQ(json::parse(client_.rankingAll().body)[0]["playername"], "Mia");
}

TEST_F(EndpointAnswersTest, ProfileAndScoreUpdatesAnswerOkAndShowInTheList) {
    TestPlayer ming = player(1);
    client_.registerOk(ming);
    // All four profile fields are set anew after the registration, so the list can only match if
    // the update reached each of them.
    ming.name = "小明";
    ming.country = "HK";
    ming.age = 9;
    ming.gender = "M";
    const Answer profile = client_.updateProfile(ming, 1);
    const Answer score = client_.submitScore(ming, 1200, 4);
    EXPECT_EQ(profile.status, 200);
    EXPECT_EQ(profile.body, "ok");
    EXPECT_EQ(score.status, 200);
    EXPECT_EQ(score.body, "ok");

    const Answer list = client_.rankingAll();
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.contentType, "application/json; charset=utf-8");
    // The whole array is compared, so an additional field in the public list, such as the id,
    // would fail the test. The level, 4, was submitted but isn't part of a row.
    EXPECT_EQ(json::parse(list.body),
              json::parse(R"([{"playername":"小明","country":"HK","country_name":"Hong Kong",
                                                      "gender":"M","age":9,"total_score":1200}])"));
    EXPECT_NE(list.body.find("小明"), std::string::npos) << "names are sent as UTF-8, not escaped";
}

TEST_F(EndpointAnswersTest, RankIsTheWholeBody) {
    TestPlayer mia = player(1);
    client_.registerOk(mia);
    const Answer rank = client_.rank(mia.id);
    EXPECT_EQ(rank.status, 200);
    EXPECT_EQ(rank.body, "1");
    // The next id was never given out, and is answered with 404 instead of a made-up rank.
    EXPECT_EQ(client_.rank(mia.id + 1).status, 404);
}

TEST_F(EndpointAnswersTest, EmptyServiceListsAnEmptyArray) {
    const Answer list = client_.rankingAll();
    EXPECT_EQ(list.status, 200);
    EXPECT_EQ(list.body, "[]");
}

TEST_F(EndpointAnswersTest, ACountryWithoutAKnownNameHasNoCountryName) {
    TestPlayer p = player(1, "Mia", "ZZ");
    client_.registerOk(p);
    const json row = json::parse(client_.rankingAll().body)[0];
    EXPECT_EQ(row["country"], "ZZ");
    // The field is left out altogether, so clients must test for its presence and not for an empty
    // text or null.
    EXPECT_FALSE(row.contains("country_name"));
}

TEST_F(EndpointAnswersTest, NamesWhoseBase64HoldsPlusSlashAndEqualsArriveIntact) {
    ASSERT_NE(base64("~~~??").find('+'), std::string::npos);
    ASSERT_NE(base64("Zoë~?").find('/'), std::string::npos);
    TestPlayer plus = player(1, "~~~??");
    TestPlayer slash = player(2, "Zoë~?");
    client_.registerOk(plus);
    client_.registerOk(slash);
    const json rows = json::parse(client_.rankingAll().body);
    // Neither player has submitted a score, so the rows are expected in order of registration.
    EXPECT_EQ(rows[0]["playername"], "~~~??");
    EXPECT_EQ(rows[1]["playername"], "Zoë~?");
}

TEST_F(EndpointAnswersTest, APhotoIsStoredAndGivenBackToItsOwner) {
    TestPlayer mia = player(1);
    client_.registerOk(mia);
    // A registered player without a photo gets 404, which also shows that the photo below comes
    // from the upload.
    EXPECT_EQ(client_.downloadPhoto(mia).status, 404);

    const std::string jpeg = greyJpeg();
    const Answer upload = client_.uploadPhoto(mia, jpeg);
    EXPECT_EQ(upload.status, 200);
    EXPECT_EQ(upload.body, "ok");
    const Answer photo = client_.downloadPhoto(mia);
    EXPECT_EQ(photo.status, 200);
    EXPECT_EQ(photo.contentType, "image/jpeg");
    // Compared byte for byte: the service hands back the file as sent and doesn't encode it again.
    EXPECT_EQ(photo.body, jpeg);

    // The second picture has other dimensions, so getting it back proves that an upload replaces
    // the earlier photo.
    const std::string larger = greyJpeg(640, 480);
    EXPECT_EQ(client_.uploadPhoto(mia, larger).status, 200);
    EXPECT_EQ(client_.downloadPhoto(mia).body, larger);
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "photos" / (std::to_string(mia.id) + ".jpg")));
}

TEST_F(EndpointAnswersTest, WrongMethodsAndUnknownPathsChangeNothing) {
    TestPlayer mia = player(1);
    client_.registerOk(mia);
    // Taken after the registration and compared at the end, so a refused request that still wrote
    // something is caught even though its status was right.
    const std::string before = snapshot();
    // Apart from the method this is a complete score update with the player's own key; if the
    // method were ignored, the score would become 5.
    EXPECT_EQ(client_.post("player_insert.php?flag=3&total_score=5&level_reached=1&id=1", "", mia.key).status,
              405);
    EXPECT_EQ(client_.get("playerimage.php", mia.key).status, 405);
    EXPECT_EQ(client_.get("player_insert.php.bak").status, 404);
    EXPECT_EQ(client_.get("rankd.sqlite").status, 404);
    EXPECT_EQ(client_.get("photos/1.jpg", mia.key).status, 404);
    EXPECT_EQ(client_.post("elsewhere", "a=1", mia.key).status, 404);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(EndpointAnswersTest, AWrongMethodIsTold405WithTheMethodsTheAddressTakes) {
    // Methods are checked per address. The addresses that change data through GET allow GET alone,
    // without HEAD, while the reading ones allow both.
    struct Case {
        std::string target;
        std::string method;
        std::string allow;  // empty: 404, no Allow
    };
    // No player is registered in this test, yet "/1.jpg" answers 405: the shape of the address
    // decides before any lookup. "/ID.jpg" has no number, so it counts as unknown and gets 404.
    const std::vector<Case> cases = {
        {"/player_insert.php?flag=3&total_score=5&level_reached=1&id=1", "POST", "GET"},
        {"/player_insert.php?flag=3&total_score=5&level_reached=1&id=1", "HEAD", "GET"},
        {"/playerimage.php", "GET", "POST"},
        {"/player_delete.php", "HEAD", "POST"},
        {"/player_delete.php", "PUT", "POST"},
        {"/player_rank.php?&playerid=1", "POST", "GET, HEAD"},
        {"/ranking_all.php?", "DELETE", "GET, HEAD"},
        {"/1.jpg", "POST", "GET, HEAD"},
        {"/healthz", "OPTIONS", "GET, HEAD"},
        {"/metrics", "POST", "GET, HEAD"},
        {"/elsewhere", "POST", ""},
        {"/ID.jpg", "GET", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.target);
        // A raw exchange is used because the header lines are checked exactly as they were sent.
        const RawReply reply = rawExchange(server_->port(), rawGet(c.target, "", c.method));
        if (c.allow.empty()) {
            EXPECT_EQ(reply.status, 404);
            EXPECT_EQ(reply.head.find("\r\nAllow:"), std::string::npos);
            continue;
        }
        EXPECT_EQ(reply.status, 405);
        // With the line ends included the value must match in full; "GET" would otherwise also be
        // found in "GET, HEAD".
        EXPECT_NE(reply.head.find("\r\nAllow: " + c.allow + "\r\n"), std::string::npos) << reply.head;
        // An answer to HEAD carries no body, so there is no text to compare.
        if (c.method != "HEAD") {
            EXPECT_EQ(reply.body, "method not allowed");
        }
    }
}

TEST_F(EndpointAnswersTest, HeadNeverRegisters) {
    httplib::Client http("127.0.0.1", server_->port());
    // Every field and the key are valid, so the method is the only reason left for a refusal. HTTP
    // libraries often route HEAD to the GET handler, which here would create a player.
    const auto head = http.Head("/player_insert.php?flag=1&playername=" + queryBase64("Mia") +
                                    "&country=" + queryBase64("TW") + "&age=0&gender=M",
                                {{"X-Player-Key", testKey(1)}});
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 405);
    EXPECT_EQ(client_.rankingAll().body, "[]");
}

TEST_F(EndpointAnswersTest, TheLogHasOneLinePerRequestWithoutNamesOrKeys) {
    TestPlayer mia = player(1, "Secretname");
    client_.registerOk(mia);
    client_.rank(mia.id);
    client_.uploadPhoto(mia, greyJpeg());
    client_ = RankdClient(server_->port());
    server_->stop();  // a line is written just after its answer; after the stop all are there
    const std::string log = server_->log();
    // The status follows directly after the path, so these searches also show that the query is
    // cut off.
    EXPECT_NE(log.find("GET /player_insert.php 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /player_rank.php 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("POST /playerimage.php 200 "), std::string::npos) << log;
    // The name travels as Base64, so both forms are looked for; "playername" stands for the query
    // string as a whole.
    for (const std::string& secret : {mia.name, base64(mia.name), mia.key, std::string("playername")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
}

TEST_F(EndpointAnswersTest, TheLogLineOfARequestIsWrittenWhileTheServiceRuns) {
    // No player exists, so this gives a log line with 404 to look for.
    ASSERT_EQ(client_.rank(1).status, 404);
    bool logged = false;
    const auto start = std::chrono::steady_clock::now();
    // The log is polled for up to 2 s while the server is still running; the steady clock keeps
    // the limit right even if the system time is changed.
    while (!logged && std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        logged = server_->log().find("GET /player_rank.php 404 ") != std::string::npos;
        if (!logged) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(logged) << "lines are gathered for a moment, not kept until the service stops";
}

TEST(BasePathTest, ServesUnderTheBasePathOnly) {
    TempDir dir;
    RankdProcess server(dir.path() / "data", {"--base-path", "/rank/v1/"});
    RankdClient underBase(server.port(), "/rank/v1/");
    RankdClient atRoot(server.port());
    TestPlayer mia = player(1);
    underBase.registerOk(mia);
    EXPECT_EQ(underBase.rank(mia.id).body, "1");
    // The player exists, as the line above shows, so this 404 is about the path and not about an
    // unknown id.
    EXPECT_EQ(atRoot.rank(mia.id).status, 404);
    EXPECT_EQ(atRoot.rankingAll().status, 404);
}

TEST(StartupTest, RefusesASecondInstanceOnTheSameDataFolder) {
    TempDir dir;
    // Has to stay alive until the end of the test, since it is the running instance that keeps the
    // folder occupied.
    RankdProcess first(dir.path() / "data");
    std::string output;
    const int status =
        runRankd({"--listen", "127.0.0.1:0", "--data", (dir.path() / "data").string()}, output);
    EXPECT_NE(status, 0);
    EXPECT_NE(output.find("in use"), std::string::npos) << output;
}

TEST(StartupTest, RefusesBadCommandLinesWithUsage) {
    std::string output;
    // The address alone isn't enough to start: without a place for its data the program prints its
    // usage and exits with an error.
    EXPECT_NE(runRankd({"--listen", "127.0.0.1:0"}, output), 0);
    EXPECT_NE(output.find("usage:"), std::string::npos) << output;
}

}  // namespace
}  // namespace rankd::test
