// The fault matrix: a broken environment never crashes the app; each fault gives a clear console line,
// the player record stays the last saved version, and the app stays usable afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/files.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/net/loopback_stub.h"
#include "support/pump.h"

using namespace wordlark;
using namespace wordlark::testing;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The app still works: every menu destination opens and the menu comes back.
void expectUsable(Harness& h) {
    // Must be called with the menu showing or on its way. A failed ASSERT here returns from this
    // helper only, so the calling test runs on, already marked as failed.
    ASSERT_TRUE(h.waitForScene("scene_play"));
    // The checks in the loop are EXPECTs, so one broken screen is reported by name and the
    // remaining ones are still tried.
    for (const char* screen :
         {"scr_animals_list", "scr_fruit_list", "scr_food_list", "scr_voc_olympic", "scr_playerinfo"}) {
        h.eng().scenes.gotoScene(screen, {engine::Transition::SlideLeft, 100, {}});
        EXPECT_TRUE(h.waitForScene(screen)) << screen;
        // Lets the opened screen run for a while before leaving, so a fault in its frames shows up
        // too and not only one in its set-up.
        h.advance(500);
        h.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        EXPECT_TRUE(h.waitForScene("scene_play")) << "back from " << screen;
    }
}

// Connected and with an id, so the hub sends the score at once instead of registering the player
// first.
const json kSavedRecord = json::array({{{"connected", true},
                                        {"playername", "Mia"},
                                        {"country", "TW"},
                                        {"age", 7},
                                        {"gender", "F"},
                                        {"mysql_player_id", 7},
                                        {"playerid", 7},
                                        {"rank_position", 0}}});

}  // namespace

TEST(FaultMatrix, DocumentsFolderThatCannotBeWritten) {
    // Even root cannot create files in this folder of the process file system.
    Harness h{{.documentsDir = "/proc/self/fdinfo"}};
    EXPECT_TRUE(h.consoleHasPrefix("cannot copy playerinfo.json to the documents folder"));
    ASSERT_TRUE(h.app().myapp.playerinfo.is_array());  // the shipped seed, in memory
    EXPECT_FALSE(h.app().myapp.db.isOpen());
    expectUsable(h);
    // The quiz without its database ends at once, and its home button works.
    h.eng().scenes.gotoScene("scr_match_photo", {engine::Transition::CrossFade,
                                                 250,
                                                 {{"cate_type", "animals"},
                                                  {"home_screen", "scr_animals_list"},
                                                  {"image_path", "images/animals/"},
                                                  {"sound_path", "english/animal/"}}});
    ASSERT_TRUE(h.waitForScene("scr_match_photo"));
    h.advance(500);
    h.tapPicture("button/btn_home.png");
    EXPECT_TRUE(h.waitForScene("scene_play"));
}

TEST(FaultMatrix, EveryWorkingCopyDamagedAtOnce) {
    TempDir docs;
    // Each file is damaged in its own way: empty, cut off in mid-value, valid JSON of the wrong
    // type, and bytes that are no SQLite header.
    writeFile(docs.path() + "/playerinfo.json", "");
    writeFile(docs.path() + "/levels.json", "[{\"highscore\":");
    writeFile(docs.path() + "/ranking_data.json", "42");
    writeFile(docs.path() + "/voc.sqlite", std::string(4096, '\x7f'));
    Harness h{{.documentsDir = docs.path()}};
    // Only the start of the line is compared, so the words after "is" may differ with the kind of
    // damage.
    for (const char* f : {"playerinfo.json", "levels.json", "ranking_data.json", "voc.sqlite"})
        EXPECT_TRUE(h.consoleHasPrefix(std::string(f) + " in the documents folder is")) << f;
    EXPECT_TRUE(h.app().myapp.db.isOpen());
    // A kept 42 would report size 1, as a JSON number does, so equality with the shipped row count
    // points to the shipped list having replaced it.
    EXPECT_EQ(h.app().myapp.ranking_data.size(),
              json::parse(readFile(h.resources() + "/ranking_data.json")).size());
    expectUsable(h);
}

TEST(FaultMatrix, ShippedFilesMissing) {
    TempDir res;
    std::string dir = writeResourceFixture(res.path() + "/assets");
    // The files have to go before the harness starts, because the lines checked below come from
    // the app's start.
    fs::remove(dir + "/animals.json");
    fs::remove(dir + "/playerinfo.json");
    fs::remove(dir + "/voc.sqlite");
    Harness h{{.resourceDir = dir}};
    EXPECT_TRUE(h.consoleHas("vocabulary list animals.json is missing; the list is empty"));
    EXPECT_TRUE(h.consoleHas("seed file playerinfo.json is missing from the resource folder"));
    EXPECT_TRUE(h.consoleHas("seed file voc.sqlite is missing from the resource folder"));
    h.platform().draw();
    EXPECT_TRUE(h.consoleHasPrefix("missing picture: "));  // the fixture has no pictures at all
    expectUsable(h);
}

// The ranking service misbehaving in each of its ways, with the hub asking for the score, rank and list
// of a connected player.
TEST(FaultMatrix, RankingServiceFaults) {
    struct Case {
        const char* name;
        std::function<StubReply(const StubRequest&)> reply;  // empty: nothing listens on the port
        const char* expectedLine;
    } cases[] = {
        {"down", {}, "Network error!"},
        {"hangs past the time-out",
         [](const StubRequest&) {
             // The held reply outlasts the 400 ms time-out set below, so the client has to give up
             // by itself.
             StubReply r;
             r.hold = true;
             return r;
         },
         "Network error!"},
        {"HTML error pages",
         [](const StubRequest&) {
             // A status of 500 still counts as an answer, so the complaint comes from reading the
             // list and not from the network.
             return StubReply{500, "<html><body>Internal Server Error</body></html>", "text/html"};
         },
         "ranking list answer is not a JSON array; the list is kept"},
        {"huge bodies",
         [](const StubRequest&) {
             // 20u << 20 is 20,971,520 bytes. The expected line shows that such a body counts as a
             // failed request and never as a malformed list.
             return StubReply{200, std::string(20u << 20, '['), "application/json"};
         },
         "Network error!"},
        {"malformed JSON",
         [](const StubRequest& q) {
             // Only the list request gets the broken JSON. The others get a plain number, so the
             // expected line can come from the list alone.
             return StubReply{200,
                              q.target.find("ranking_all") != std::string::npos ? "[{\"playername\": " : "3",
                              "application/json"};
         },
         "ranking list answer is not a JSON array; the list is kept"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the harness and so destroyed after it: the service still stands while
        // the app shuts down with its client.
        std::unique_ptr<LoopbackStub> stub;
        // The dead port stays the address only for the case without a reply function; the others
        // overwrite it with the stub's.
        std::string url = "http://127.0.0.1:" + std::to_string(deadLoopbackPort()) + "/";
        if (c.reply) {
            stub = std::make_unique<LoopbackStub>(c.reply);
            ASSERT_TRUE(stub->ok());
            url = stub->baseUrl();
        }
        TempDir docs;
        writeFile(docs.path() + "/playerinfo.json", kSavedRecord.dump());
        writeFile(docs.path() + "/player.key", "0123456789abcdef0123456789abcdef");
        chmod((docs.path() + "/player.key").c_str(), 0600);
        // Uses the real HTTP client, since time-outs, statuses and body sizes would not be
        // exercised by the fake one.
        Harness h{{.fakeHttp = false, .rankingUrl = url, .documentsDir = docs.path()}};
        // Has to be set before the hub opens, so that the hub's requests run under it.
        h.eng().http.setTimeoutMs(400);
        size_t rows = h.app().myapp.ranking_data.size();
        h.eng().scenes.gotoScene("scr_voc_olympic", {engine::Transition::SlideLeft, 100, {}});
        ASSERT_TRUE(h.waitForScene("scr_voc_olympic"));
        // The line may appear while other requests are still out. Waiting for none in flight keeps
        // a late answer from changing the list or the record during the checks below.
        EXPECT_TRUE(
            pumpUntil(h, [&] { return h.consoleHas(c.expectedLine) && h.eng().http.inFlight() == 0; }))
            << "no line '" << c.expectedLine << "'";
        EXPECT_EQ(h.app().myapp.ranking_data.size(), rows);
        // Read through the harness because the app moves the player files into the child's folder.
        // Comparing parsed JSON ignores layout and key order, and rank_position must still be 0
        // even where the service answered 3.
        EXPECT_EQ(json::parse(readFile(h.documents() + "/playerinfo.json")), kSavedRecord);
        h.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        EXPECT_TRUE(h.waitForScene("scene_play"));
        // Opens the hub a second time with the service still failing, so recovery is checked under
        // the fault and not after it.
        expectUsable(h);
    }
}
