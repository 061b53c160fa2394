// Taking it all back: a player deleted with their key, and players not seen for long forgotten at
// start, on the real program with its SQLite file and photo folder.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "support/raw_http.h"
#include "support/service_fixture.h"
#include "support/test_jpeg.h"

namespace rankd::test {
namespace {

using nlohmann::json;
using PlayerDeleteTest = ServiceTest;

// The id still has to come from registering, so registerOk must run before the player is used in a
// request.
TestPlayer player(std::uint64_t n, std::string name) {
    TestPlayer p;
    p.name = std::move(name);
    p.key = testKey(n);
    return p;
}

// The key is passed apart from the player, so a test can send somebody else's key, or none at all
// with nullopt.
Answer deletePlayer(RankdClient& client, const TestPlayer& p, const std::optional<std::string>& key) {
    return client.post("player_delete.php", "id=" + std::to_string(p.id), key);
}

TEST_F(PlayerDeleteTest, ThePlayersKeyDeletesThePlayerThePhotoAndTheRankAndSaysSoAgain) {
    TestPlayer mia = player(1, "Mia");
    TestPlayer leo = player(2, "Leo");
    client_.registerOk(mia);
    client_.registerOk(leo);
    ASSERT_EQ(client_.submitScore(mia, 900).status, 200);
    ASSERT_EQ(client_.submitScore(leo, 100).status, 200);
    ASSERT_EQ(client_.uploadPhoto(mia, greyJpeg()).status, 200);
    const auto photo = dataDir() / "photos" / (std::to_string(mia.id) + ".jpg");
    ASSERT_TRUE(std::filesystem::exists(photo));
    // Leo starts behind Mia so that his move from 2 to 1 shows that her score has left the ranking
    // too.
    ASSERT_EQ(client_.rank(leo.id).body, "2");

    const Answer deleted = deletePlayer(client_, mia, mia.key);
    EXPECT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.body, "deleted");
    EXPECT_FALSE(std::filesystem::exists(photo));
    // From here on every trace of her is looked for in turn: the rank, the places of others, the
    // list, and whether the old id can still be used with its own key.
    EXPECT_EQ(client_.rank(mia.id).status, 404);
    EXPECT_EQ(client_.rank(leo.id).body, "1");
    const json list = json::parse(client_.rankingAll().body);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["playername"], "Leo");
    EXPECT_EQ(client_.submitScore(mia, 950).status, 403) << "the old id names nobody";

    const Answer again = deletePlayer(client_, mia, mia.key);
    EXPECT_EQ(again.status, 200) << "a repeated deletion (an answer lost on the way) is no failure";
    EXPECT_EQ(again.body, "deleted");

    // A new process has only the stored data to go by, so a player deleted merely from memory
    // would come back here.
    restart();
    EXPECT_EQ(client_.rank(mia.id).status, 404) << "gone from the file, not only from memory";
    EXPECT_EQ(client_.rank(leo.id).body, "1");
    const std::string log = server_->log();
    // Neither the name nor the key may be written to the log, which would otherwise keep them
    // after the deletion.
    EXPECT_EQ(log.find("Mia"), std::string::npos);
    EXPECT_EQ(log.find(mia.key), std::string::npos);
}

TEST_F(PlayerDeleteTest, AnotherKeyOrAMalformedRequestDeletesNothing) {
    TestPlayer mia = player(1, "Mia");
    TestPlayer leo = player(2, "Leo");
    client_.registerOk(mia);
    client_.registerOk(leo);
    ASSERT_EQ(client_.uploadPhoto(mia, greyJpeg()).status, 200);
    // Taken after both players and the photo exist and compared once at the end, so a change made
    // by any of the refused requests shows.
    const std::string before = snapshot();

    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> key;
        std::string contentType;
        int status;
    };
    const std::string id = "id=" + std::to_string(mia.id);
    const std::string form = "application/x-www-form-urlencoded";
    // A well-formed request with a wrong, missing or malformed key gets 403; a body that is not
    // exactly one plain id gets 400, even with the right key. The id must be in its usual form, so
    // "id=01" is refused instead of being read as 1.
    const std::vector<Case> cases = {
        {"another player's key", id, leo.key, form, 403},
        {"no key", id, std::nullopt, form, 403},
        {"a key that is no key", id, "not-a-key", form, 403},
        {"no id", "", mia.key, form, 400},
        {"an id that is no number", "id=x1", mia.key, form, 400},
        {"a leading zero", "id=0" + std::to_string(mia.id), mia.key, form, 400},
        {"a field too many", id + "&flag=1", mia.key, form, 400},
        {"the id twice", id + "&" + id, mia.key, form, 400},
        {"not a form", id, mia.key, "text/plain", 400},
    };
    for (const Case& c : cases) {
        const Answer answer = client_.post("player_delete.php", c.body, c.key, c.contentType);
        EXPECT_EQ(answer.status, c.status) << c.what << ": " << answer.body;
        if (c.status == 400) {
            EXPECT_TRUE(answer.body.starts_with("bad request: ")) << c.what;
        } else {
            // All three key mistakes get the same answer, so it does not tell the caller which one
            // was made.
            EXPECT_EQ(answer.body, "forbidden") << c.what;
        }
    }
    // A deletion must be posted: opening the address with a valid id in the query is refused with
    // 405 before anything changes.
    const RawReply get = rawExchange(server_->port(), rawGet("/player_delete.php?" + id));
    EXPECT_EQ(get.status, 405);
    EXPECT_EQ(snapshot(), before);
}

// Sets when players were last seen, in the service's own file (between runs).
void setLastSeen(const std::filesystem::path& dataDir, std::int64_t id, std::int64_t secondsAgo) {
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this function, and only a function returning void may use it.
    // The calling test goes on after it, already marked as failed.
    ASSERT_EQ(sqlite3_open((dataDir / "rankd.sqlite").c_str(), &db), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    // last_seen holds Unix seconds. Counting back from SQLite's own clock at the moment of the
    // update leaves the test free of fixed dates.
    const std::string sql = "UPDATE players SET last_seen = CAST(strftime('%s', 'now') AS INTEGER) - " +
                            std::to_string(secondsAgo) + " WHERE id = " + std::to_string(id);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

TEST_F(PlayerDeleteTest, PlayersNotSeenForLongerThanTheLimitAreForgottenAtStart) {
    constexpr std::int64_t kDay = 24 * 60 * 60;
    TestPlayer away = player(1, "Away");      // 401 days ago
    TestPlayer almost = player(2, "Almost");  // 399 days ago
    TestPlayer here = player(3, "Here");      // just now
    for (TestPlayer* p : {&away, &almost, &here}) {
        client_.registerOk(*p);
        ASSERT_EQ(client_.uploadPhoto(*p, greyJpeg()).status, 200);
    }
    ASSERT_EQ(client_.submitScore(away, 500).status, 200);
    // The service is stopped before its file is edited, so it is not running beside the second
    // connection, and its next start reads the changed times.
    server_.reset();
    // One day to each side of the 400-day default, far enough that the seconds the test takes
    // cannot move a player across the limit.
    setLastSeen(dataDir(), away.id, 401 * kDay);
    setLastSeen(dataDir(), almost.id, 399 * kDay);

    // With a limit of 402 days even the player away for 401 stays, which shows that the option is
    // used and not the default. The test sends no request in this run, so the times set above
    // still hold for the next one.
    server_ =
        std::make_unique<RankdProcess>(dataDir(), std::vector<std::string>{"--forget-after-days", "402"});
    EXPECT_NE(server_->log().find("players: 0 not seen for 402 days forgotten"), std::string::npos)
        << server_->log();
    // Ends this process first, because the next one opens the same data folder.
    server_.reset();

    server_ = std::make_unique<RankdProcess>(dataDir());  // the default: 400 days
    // The new process has its own port, so the old client cannot be kept.
    client_ = RankdClient(server_->port());
    EXPECT_NE(server_->log().find("players: 1 not seen for 400 days forgotten"), std::string::npos)
        << server_->log();
    EXPECT_EQ(client_.rank(away.id).status, 404);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "photos" / (std::to_string(away.id) + ".jpg")));
    // Neither remaining player has sent a score, so they share the top place. While the forgotten
    // player's 500 points still counted, this would be 2.
    EXPECT_EQ(client_.rank(almost.id).body, "1");
    EXPECT_EQ(client_.downloadPhoto(almost).body, greyJpeg());
    EXPECT_EQ(client_.downloadPhoto(here).body, greyJpeg());
    EXPECT_EQ(json::parse(client_.rankingAll().body).size(), 2u);
}

}  // namespace
}  // namespace rankd::test
