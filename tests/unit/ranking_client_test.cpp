// The ranking client over real HTTP: against a loopback stub that records every request byte for byte and
// gives the answers the real service never gives, and against the real wordlark-rankd. Where a result
// lands in the player record, the player session applies it, and the test goes through the session.
#include "net/ranking_client.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/player_session.h"
#include "engine/ports/files.h"
#include "net/player_key.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/net/loopback_stub.h"
#include "support/net/rankd_service.h"
#include "support/pump.h"

namespace wordlark {
namespace {

namespace fs = std::filesystem;
namespace wt = wordlark::testing;
using nlohmann::json;

// The most real time a wait may take. A wait ends as soon as its condition holds, so a passing
// test does not spend the five seconds.
constexpr std::chrono::seconds kAnswerLimit{5};
// Far below kAnswerLimit, so requests that time out have failed and left the queue before settle()
// gives up.
constexpr long kShortTimeoutMs = 300;
// 32 hex digits, a form PlayerKeyFile takes; a test compares the header with this exact text.
constexpr const char* kKey = "00112233445566778899aabbccddeeff";
constexpr const char* kKeyHeader = "X-Player-Key";
constexpr const char* kNetworkError = "Network error!";
constexpr const char* kKeyMissingLine = "player.key is missing; the request goes without the player key";
// Their Base64 texts hold '+', '/' and '=', and the first is not ASCII.
constexpr const char* kAwkwardName = "Zo\xC3\xAB\xE4\xB8\xBE\xE4\xB8\xBF";  // "Zoë举丿": "Wm/Dq+S4vuS4vw=="
// The Base64 text after percent-encoding: '/' becomes %2F, '+' becomes %2B and '=' becomes %3D. A
// bare '+' in a query would be read as a space by a form decoder, and the name would arrive
// damaged.
constexpr const char* kAwkwardNameQuery = "Wm%2FDq%2BS4vuS4vw%3D%3D";
constexpr const char* kAsciiName = "Ab?Cd>E";  // "QWI/Q2Q+RQ=="
constexpr const char* kAsciiNameQuery = "QWI%2FQ2Q%2BRQ%3D%3D";

// A player record that counts as registered. The id stands under both mysql_player_id and
// playerid, as registration itself stores it, and the object is the one element of an array
// because playerinfo is an array.
json connectedRecord(long long id) {
    return json::array({{{"connected", true},
                         {"playername", "Lily"},
                         {"country", "TW"},
                         {"city", "Taipei"},
                         {"age", 7},
                         {"gender", "F"},
                         {"mysql_player_id", id},
                         {"playerid", id},
                         {"rank_position", 0}}});
}

// Replaces just the player record; the rest of the fixture keeps its defaults.
wt::FixtureContent withPlayer(json playerinfo) {
    wt::FixtureContent content;
    content.playerinfo = std::move(playerinfo);
    return content;
}

// A booted app whose ranking client talks over real HTTP to `url`, with a resource folder of its own.
struct Rig {
    // The members are built in the order of their declaration: the folder first, then the resource
    // files inside it, then the harness that boots from them. Moving h above resources would boot
    // the app with a path that is not built yet.
    explicit Rig(const std::string& url, const wt::FixtureContent& content = {})
        : resources(wt::writeResourceFixture(dir.path() + "/resources", content)),
          h(optionsFor(url, resources)) {}

    // Static because it runs while h is still being built. Turning fakeHttp off is what makes
    // requests leave the process and reach the given address.
    static wt::HarnessOptions optionsFor(const std::string& url, const std::string& resourceDir) {
        wt::HarnessOptions options;
        options.fakeHttp = false;
        options.rankingUrl = url;
        options.resourceDir = resourceDir;
        return options;
    }

    App& app() { return h.app(); }
    RankingClient& client() { return h.app().ranking(); }
    PlayerSession& session() { return h.app().session(); }
    std::string keyPath() const { return h.documents() + "/" + kPlayerKeyFile; }
    // The ASSERT returns from this function alone; a failed save is recorded as fatal, but the
    // calling test runs on.
    void writeKey(const std::string& key) { ASSERT_TRUE(PlayerKeyFile(h.eng().files, keyPath()).save(key)); }

    // Runs frames until `done` holds, for at most kAnswerLimit of real time.
    bool pumpUntil(const std::function<bool()>& done) {
        // The qualified name is needed: inside Rig the plain name finds this member, which hides
        // the free function.
        return wordlark::testing::pumpUntil(h, done, kAnswerLimit);
    }
    // True once no request is in flight, at once if none was sent, and false when the limit passes
    // first. Tests use it before counting what the stub received.
    bool settle() {
        return pumpUntil([this] { return h.eng().http.inFlight() == 0; });
    }
    // Looks for the text anywhere within a line. An empty secret is found in every line, so
    // callers pass a key they have already checked.
    bool noLineHolds(const std::string& secret) {
        for (const auto& line : h.console())
            if (line.find(secret) != std::string::npos) return false;
        return true;
    }

    // Declared first and therefore destroyed last, after the harness that uses the files in it.
    wt::TempDir dir;
    std::string resources;
    wt::Harness h;
};

// The id stays empty unless given; registration needs none, and a profile update gets its id as a
// separate argument.
PlayerValues valuesOf(std::string name, std::string country, int age, std::string gender,
                      std::optional<long long> id = std::nullopt) {
    PlayerValues v;
    v.name = std::move(name);
    v.country = std::move(country);
    v.age = age;
    v.gender = std::move(gender);
    v.playerId = id;
    return v;
}

// Total score 300 and level reached 1, which go out as total_score=300&level_reached=1.
const LevelSummary kSummary{300, 1};  // the fixture's level table

// A registration through the client alone, waited for.
std::optional<Registration> registered(Rig& rig, const PlayerValues& values) {
    // Stays empty until the callback runs, so empty means no outcome came in time. A value says
    // only that an outcome came: a refused registration also fills it, which is why callers check
    // the id inside as well.
    std::optional<Registration> result;
    rig.client().register_player(values, [&](const Registration& r) { result = r; });
    if (!rig.pumpUntil([&] { return result.has_value(); })) return std::nullopt;
    return result;
}

// A plain-text reply that is sent at once; the last field, when true, makes the stub hold its
// answer back.
wt::StubReply text(std::string body, int status = 200) {
    return {status, std::move(body), "text/plain", false};
}
// An error page with its status in the body, so html(404) and html(500) differ in text as well as
// in status. It is neither a number nor JSON.
wt::StubReply html(int status) {
    return {status, "<html><body><h1>" + std::to_string(status) + " Error</h1></body></html>", "text/html",
            false};
}

// ---- Requests on the wire -------------------------------------------------------------------------------

TEST(RankingClientWire, EveryOperationSendsExactlyItsRequest) {
    // Registration has to be answered with a number to succeed. The other operations get "ok",
    // which is enough here because the test judges the requests and not what becomes of the
    // answers.
    wt::LoopbackStub stub([](const wt::StubRequest& r) {
        return text(r.target.starts_with("/player_insert.php?flag=1") ? "77" : "ok");
    });
    ASSERT_TRUE(stub.ok());
    // Built after the stub, whose address it needs, and destroyed before it, so the app never
    // outlives the server it talks to.
    Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
    rig.writeKey(kKey);
    // Bytes whose Base64 is "+/+/AA==".
    ASSERT_TRUE(rig.h.eng().files.writeAtomic("77.jpg", engine::Folder::Documents,
                                              std::string("\xFB\xFF\xBF\x00", 4)));

    struct Case {
        const char* label;
        // Sends exactly one request. Most cases pass an empty callback, which the client has to
        // accept.
        std::function<void(RankingClient&)> send;
        const char* method;
        std::string target;
        // Reading the rank and the list goes without the key; the writes and the photo download
        // carry it.
        bool withKey;
        std::string body;
    };
    // uploadBinary takes a whole address, unlike the other operations, which build theirs from the
    // client's base address. The base ends in '/', so the file name is simply appended.
    const std::string upload = stub.baseUrl() + "playerimage.php";
    // The country is encoded like the name: "TW" is "VFc=" in Base64 and goes out as VFc%3D. Age,
    // gender and the ids go as they are.
    const std::vector<Case> cases = {
        {"registration, awkward name",
         [](RankingClient& c) { c.register_player(valuesOf(kAwkwardName, "TW", 7, "F"), {}); }, "GET",
         std::string("/player_insert.php?flag=1&playername=") + kAwkwardNameQuery +
             "&country=VFc%3D&age=7&gender=F",
         true, ""},
        {"registration, ASCII name",
         [](RankingClient& c) { c.register_player(valuesOf(kAsciiName, "US", 0, "M"), {}); }, "GET",
         std::string("/player_insert.php?flag=1&playername=") + kAsciiNameQuery +
             "&country=VVM%3D&age=0&gender=M",
         true, ""},
        {"profile update",
         [](RankingClient& c) { c.save_remote_mysql(valuesOf(kAwkwardName, "NO", 9, "F"), 77, 1); }, "GET",
         std::string("/player_insert.php?flag=2&playername=") + kAwkwardNameQuery +
             "&country=Tk8%3D&age=9&gender=F&id=77&withphoto=1",
         true, ""},
        {"score", [](RankingClient& c) { c.submit_total_score(kSummary, 77); }, "GET",
         "/player_insert.php?flag=3&total_score=300&level_reached=1&id=77", true, ""},
        {"own rank", [](RankingClient& c) { c.fetch_player_rank(77, {}); }, "GET",
         "/player_rank.php?&playerid=77", false, ""},
        {"full list", [](RankingClient& c) { c.fetch_ranking_all({}); }, "GET", "/ranking_all.php?", false,
         ""},
        {"upload", [&](RankingClient& c) { EXPECT_TRUE(c.uploadBinary("77.jpg", upload)); }, "POST",
         "/playerimage.php", true, "image_file=%2B%2F%2B%2FAA%3D%3D&image_filename=77.jpg"},
        {"photo download", [](RankingClient& c) { c.download_player_photo(77); }, "GET", "/77.jpg", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The stub keeps the requests of all cases so far, so each case is measured by what it
        // adds.
        const std::size_t before = stub.count();
        c.send(rig.client());
        // Waiting here keeps the cases apart: the next one starts with nothing in flight, and the
        // last recorded request belongs to this one.
        ASSERT_TRUE(rig.settle());
        const auto requests = stub.requests();
        // Fatal, because back() on an empty list is undefined. It also catches an operation that
        // sends twice.
        ASSERT_EQ(requests.size(), before + 1);
        const wt::StubRequest& r = requests.back();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.target, c.target);
        // An optional on both sides checks presence and value together: a keyless request must
        // lack the header, not carry an empty one.
        EXPECT_EQ(r.header(kKeyHeader), c.withKey ? std::optional<std::string>(kKey) : std::nullopt);
        // Empty for a GET. For the upload the four bytes FB FF BF 00 become "+/+/AA==" and then
        // %2B%2F%2B%2FAA%3D%3D, which shows that the zero byte at the end is sent too.
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Content-Type"),
                  r.method == "POST" ? std::optional<std::string>("application/x-www-form-urlencoded")
                                     : std::nullopt);
    }
    EXPECT_TRUE(rig.noLineHolds(kKey));
}

// ---- Registration ---------------------------------------------------------------------------------------

TEST(RankingClientRegistration, AnswerConnectsAndSavesTheRecord) {
    // The blanks and the line end around the number belong to the test: the answer is trimmed
    // before it is read as 42.
    wt::LoopbackStub stub([](const wt::StubRequest&) { return text(" 42\r\n"); });
    ASSERT_TRUE(stub.ok());
    // The first record has a field that registration does not set, and a second element follows
    // it; both have to survive the merge.
    const json start = json::array({{{"connected", false}, {"city", "Oslo"}}, {{"note", "kept"}}});
    Rig rig(stub.baseUrl(), withPlayer(start));
    std::optional<bool> result;
    // The optional tells "not called yet" from "called with false", which a plain bool could not.
    rig.session().ensureRegistered([&](bool ok) { result = ok; });
    ASSERT_TRUE(rig.pumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);

    // The device defaults went out.
    ASSERT_EQ(stub.count(), 1u);
    const wt::StubRequest sent = stub.requests().front();
    // The name is "Wordlark" in Base64, V29yZGxhcms=, with its '=' percent-encoded.
    EXPECT_EQ(sent.target,
              "/player_insert.php?flag=1&playername=V29yZGxhcms%3D&country=VVM%3D&age=0&gender=M");

    EXPECT_TRUE(rig.h.consoleHas("mysql_player_id:42"));
    EXPECT_EQ(rig.session().playerId(), 42);
    const json& info = rig.app().myapp.playerinfo;
    ASSERT_EQ(info.size(), 2u);
    const json& record = info[0];
    EXPECT_EQ(record.at("connected"), true);
    // Checked apart from the value because the JSON library holds 42 and 42.0 equal; an id stored
    // as a fraction would pass the next comparison.
    EXPECT_TRUE(record.at("mysql_player_id").is_number_integer());
    EXPECT_EQ(record.at("mysql_player_id"), 42);
    EXPECT_EQ(record.at("playerid"), 42);
    EXPECT_EQ(record.at("playername"), "Wordlark");
    EXPECT_EQ(record.at("country"), "US");
    EXPECT_EQ(record.at("gender"), "M");
    EXPECT_EQ(record.at("age"), 0);
    EXPECT_EQ(record.at("rank_position"), 0);
    // The new values are merged into the record, so a field that registration does not know stays.
    EXPECT_EQ(record.at("city"), "Oslo");
    EXPECT_EQ(info[1], start[1]);
    // The file must equal the record in memory, or the player would be registered anew after a
    // restart.
    EXPECT_EQ(json::parse(*rig.h.eng().files.read("playerinfo.json", engine::Folder::Documents)), info);

    // The key went out with it, and is kept private and out of the console.
    const PlayerKeyFile::Loaded key = PlayerKeyFile(rig.h.eng().files, rig.keyPath()).load();
    // The test wrote no key, so the one found here was made by the registration.
    ASSERT_EQ(key.status, PlayerKeyFile::Status::Ok);
    EXPECT_EQ(sent.header(kKeyHeader), key.key);
    struct stat st {};
    ASSERT_EQ(::stat(rig.keyPath().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type; 0600 lets the owner alone read
    // and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(rig.noLineHolds(key.key));
}

// The answer is the largest signed 64-bit number, the upper end of what is taken as an id; one
// more is refused in the test on unusable answers. The record says connected but holds no id, so
// the session still registers.
TEST(RankingClientRegistration, WithValuesStoresThemAndReusesTheKey) {
    wt::LoopbackStub stub([](const wt::StubRequest&) { return text("9223372036854775807"); });
    ASSERT_TRUE(stub.ok());
    // A profile saved before any registration: its values are the ones registered.
    Rig rig(stub.baseUrl(), withPlayer(json::array({{{"connected", true},
                                                     {"playername", kAwkwardName},
                                                     {"country", "NO"},
                                                     {"age", 8},
                                                     {"gender", "F"}}})));
    // A well-formed key already in place must be sent and left as it is. A new key would make the
    // service see another player.
    rig.writeKey(kKey);
    bool ok = false;
    rig.session().ensureRegistered([&](bool r) { ok = r; });
    ASSERT_TRUE(rig.settle());
    EXPECT_TRUE(ok);
    ASSERT_EQ(stub.count(), 1u);
    EXPECT_EQ(stub.requests().at(0).target, std::string("/player_insert.php?flag=1&playername=") +
                                                kAwkwardNameQuery + "&country=Tk8%3D&age=8&gender=F");
    EXPECT_EQ(stub.requests().at(0).header(kKeyHeader), kKey);
    EXPECT_EQ(PlayerKeyFile(rig.h.eng().files, rig.keyPath()).load().key, kKey);
    const json& record = rig.app().myapp.playerinfo[0];
    // Compared as a 64-bit number: a detour through a floating-point value would round it to
    // 9223372036854775808.
    EXPECT_EQ(record.at("mysql_player_id"), 9223372036854775807LL);
    EXPECT_EQ(record.at("playername"), kAwkwardName);
    EXPECT_EQ(record.at("country"), "NO");
    EXPECT_EQ(record.at("age"), 8);
    EXPECT_EQ(record.at("gender"), "F");
}

TEST(RankingClientRegistration, AnswerThatIsNoPlayerIdChangesNothing) {
    struct Case {
        const char* label;
        wt::StubReply reply;
    };
    // The whole trimmed text must be a positive decimal number that fits a signed 64-bit integer.
    // So "12abc" does not pass as 12, "+7" fails for its sign, and 9223372036854775808 is one too
    // large.
    const Case cases[] = {
        {"empty", text("")},       {"blank", text(" \r\n")},
        {"word", text("abc")},     {"digits then text", text("12abc")},
        {"negative", text("-5")},  {"signed", text("+7")},
        {"zero", text("0")},       {"two numbers", text("4 2")},
        {"fraction", text("1.5")}, {"beyond 64 bits", text("9223372036854775808")},
        {"error page", html(500)},
    };
    // Starts without a reply; each case sets its own before it sends anything.
    wt::LoopbackStub stub(nullptr);
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl());
    // One baseline serves all the cases, because a failed registration must leave nothing behind
    // for the next.
    const json before = rig.app().myapp.playerinfo;
    const auto fileBefore = rig.h.eng().files.read("playerinfo.json", engine::Folder::Documents);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the failure line of an earlier case would satisfy the check for a later
        // one.
        rig.h.clearConsole();
        // The reply is held by reference. That works because the cases are declared before the
        // stub and so outlive it.
        stub.setReply([&](const wt::StubRequest&) { return c.reply; });
        std::optional<bool> result;
        rig.session().ensureRegistered([&](bool ok) { result = ok; });
        ASSERT_TRUE(rig.pumpUntil([&] { return result.has_value(); }));
        // The callback runs on failure too, so a caller waiting for the registration is not left
        // hanging.
        EXPECT_FALSE(*result);
        EXPECT_TRUE(rig.h.consoleHasPrefix("registration failed: the answer is not a player id"));
        EXPECT_FALSE(rig.h.consoleHasPrefix("mysql_player_id:"));
        EXPECT_EQ(rig.app().myapp.playerinfo, before);
        EXPECT_EQ(rig.h.eng().files.read("playerinfo.json", engine::Folder::Documents), fileBefore);
        EXPECT_FALSE(rig.session().playerId().has_value());
    }
}

// ---- Answers of the other operations ---------------------------------------------------------------------

TEST(RankingClientAnswers, OwnRankIsTheAnswerText) {
    struct Case {
        const char* label;
        wt::StubReply reply;
    };
    // The client does not read the rank as a number, so even the 404 page comes through as text.
    const Case cases[] = {{"rank", text("7")}, {"error page", html(404)}};
    wt::LoopbackStub stub(nullptr);
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        stub.setReply([&](const wt::StubRequest&) { return c.reply; });
        std::optional<RankAnswer> answer;
        rig.client().fetch_player_rank(77, [&](const RankAnswer& a) { answer = a; });
        ASSERT_TRUE(rig.settle());
        ASSERT_TRUE(answer.has_value());
        // True for the 404 as well: it says that a reply came, not that the reply is a rank.
        EXPECT_TRUE(answer->answered);
        EXPECT_EQ(answer->text, c.reply.body);
        EXPECT_TRUE(rig.h.consoleHas(" Player rank :" + c.reply.body));
    }
}

TEST(RankingClientAnswers, FullListReplacesOnlyWithAnArray) {
    const json two = json::array({{{"playername", "A"}, {"total_score", 9}}, {{"playername", "B"}}});
    struct Case {
        const char* label;
        wt::StubReply reply;
        std::optional<json> list;  // none: the list is kept
    };
    // Only a complete JSON array counts as a list. A lone object is valid JSON but no list, and an
    // array without its closing bracket is dropped whole, not used up to the break. An empty array
    // is a list with no rows.
    const Case cases[] = {
        {"two rows", {200, two.dump(), "application/json", false}, two},
        {"not JSON", text("not json"), std::nullopt},
        {"error page", html(500), std::nullopt},
        {"object", text(R"({"playername":"A"})"), std::nullopt},
        {"cut short", text(R"([{"playername":"A"})"), std::nullopt},
        {"empty array", text("[]"), json::array()},
    };
    wt::LoopbackStub stub(nullptr);
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl());
    // Shows that the fixture's list was really loaded, so the file compared at the end is not that
    // of an empty start.
    ASSERT_EQ(rig.app().myapp.ranking_data.size(), 25u);
    const auto fileBefore = rig.h.eng().files.read("ranking_data.json", engine::Folder::Documents);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.h.clearConsole();
        stub.setReply([&](const wt::StubRequest&) { return c.reply; });
        std::optional<ListAnswer> result;
        rig.client().fetch_ranking_all([&](const ListAnswer& a) { result = a; });
        ASSERT_TRUE(rig.pumpUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(result->answered);
        // An empty array and no list are different here: the first replaces the caller's rows with
        // none, the second leaves them.
        EXPECT_EQ(result->list, c.list);
        // The total is printed exactly when a list was accepted, so a rejected answer leaves no
        // count in the console.
        EXPECT_EQ(rig.h.consoleHasPrefix("total player:"), c.list.has_value());
        if (c.list) {
            EXPECT_TRUE(rig.h.consoleHas("total player:" + std::to_string(c.list->size())));
        }
    }
    // Two cases did deliver a list, yet the file is unchanged: the client hands the list to its
    // callback and does not store it.
    EXPECT_EQ(rig.h.eng().files.read("ranking_data.json", engine::Folder::Documents), fileBefore);
}

// A write is "saved!" only when the service took it: any other status is a refusal, reported as one.
TEST(RankingClientAnswers, ScoreIsSavedOnlyWhenTheServiceTakesIt) {
    struct Case {
        const char* label;
        wt::StubReply reply;
        Outcome outcome;
    };
    const Case cases[] = {
        {"taken", text("ok"), Outcome::Answered},
        {"key refused", text("forbidden", 403), Outcome::Refused},
        {"bad request", text("bad request: total_score", 400), Outcome::Refused},
        {"server error", html(500), Outcome::Refused},
    };
    wt::LoopbackStub stub(nullptr);
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
    // With a key in place, a 403 here comes from the stub's answer and not from a request without
    // a key.
    rig.writeKey(kKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.h.clearConsole();
        stub.setReply([&](const wt::StubRequest&) { return c.reply; });
        std::optional<WriteResult> result;
        rig.client().submit_total_score(kSummary, 77, [&](const WriteResult& w) { result = w; });
        ASSERT_TRUE(rig.settle());
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->outcome, c.outcome);
        EXPECT_EQ(result->status, c.reply.status);
        // Every status other than success in these cases is a refusal, but only 403 is one of the
        // key; 400 and 500 must not be taken for it.
        EXPECT_EQ(result->refusedKey(), c.reply.status == 403);
        EXPECT_EQ(rig.h.consoleHas("saved!"), c.outcome == Outcome::Answered);
        // The line names the status, for example "score refused: the service answered 403", and
        // must be absent when the score was taken.
        EXPECT_EQ(
            rig.h.consoleHasPrefix("score refused: the service answered " + std::to_string(c.reply.status)),
            c.outcome == Outcome::Refused);
    }
}

// No photo was written, so the upload fails before a request is made: it returns false, and the
// completion callback is never called.
TEST(RankingClientAnswers, UploadOfMissingFileSendsNothing) {
    wt::LoopbackStub stub([](const wt::StubRequest&) { return text("[]"); });
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
    rig.writeKey(kKey);
    // Drops the lines of the start-up so that the whole console can be compared at the end.
    rig.h.clearConsole();
    bool completed = false;
    EXPECT_FALSE(rig.client().uploadBinary("77.jpg", stub.baseUrl() + "playerimage.php",
                                           [&](const engine::HttpAnswer&) { completed = true; }));
    // Checked before any frame runs, so a request that was queued and failed soon after would
    // show.
    EXPECT_EQ(rig.h.eng().http.inFlight(), 0u);
    // A request sent afterwards is the first and only one the stub sees.
    rig.client().fetch_ranking_all({});
    ASSERT_TRUE(rig.settle());
    const auto requests = stub.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/ranking_all.php?");
    EXPECT_FALSE(completed);
    // Compares the whole console: the one line comes from the list answer "[]", so the failed
    // upload printed nothing.
    EXPECT_EQ(rig.h.console(), std::vector<std::string>{"total player:0"});
}

// ---- The player id and the key --------------------------------------------------------------------------

// The session takes the player id from a connected record only.
TEST(RankingClientPlayer, IdComesFromAConnectedRecordOnly) {
    struct Case {
        const char* label;
        json playerinfo;
        std::optional<long long> id;
    };
    // The second record holds an id but is not connected, and its 5 must be ignored; the third is
    // connected but has no id to give.
    const Case cases[] = {
        {"connected with id", connectedRecord(77), 77},
        {"not connected", json::array({{{"connected", false}, {"mysql_player_id", 5}}}), std::nullopt},
        {"connected without id", json::array({{{"connected", true}, {"playername", "Lily"}}}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A number, so that the registration in the cases without an id succeeds. A new stub for
        // each case makes its first request the first of that case.
        wt::LoopbackStub stub([](const wt::StubRequest&) { return text("3"); });
        ASSERT_TRUE(stub.ok());
        Rig rig(stub.baseUrl(), withPlayer(c.playerinfo));
        rig.writeKey(kKey);
        EXPECT_EQ(rig.session().playerId(), c.id);
        // With an id the hub's talk starts with the score; without one, with a registration.
        rig.session().refreshStanding();
        ASSERT_TRUE(rig.settle());
        // The talk goes on after its first request, so the count is only a lower bound; the order
        // is judged by the first one.
        ASSERT_GE(stub.count(), 1u);
        EXPECT_EQ(stub.requests()[0].target.starts_with("/player_insert.php?flag=3"), c.id.has_value());
        EXPECT_EQ(stub.requests()[0].target.starts_with("/player_insert.php?flag=1"), !c.id.has_value());
    }
}

// A score is still sent when the key cannot be used, just without the header, and the console says
// why. Registration differs: it makes a new key or sends nothing.
TEST(RankingClientPlayer, RequestsGoWithoutAnUnusableKey) {
    struct Case {
        const char* label;
        std::optional<std::string> keyFile;  // none: no file
        const char* line;
    };
    const Case cases[] = {
        {"missing", std::nullopt, kKeyMissingLine},
        {"malformed", std::string("secret"),
         "player.key is malformed; the request goes without the player key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        wt::LoopbackStub stub([](const wt::StubRequest&) { return text("ok"); });
        ASSERT_TRUE(stub.ok());
        Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
        if (c.keyFile) {
            ASSERT_TRUE(rig.h.eng().files.writeAtomic(kPlayerKeyFile, engine::Folder::Documents, *c.keyFile));
        }
        rig.client().submit_total_score(kSummary, 77);
        ASSERT_TRUE(rig.settle());
        ASSERT_EQ(stub.count(), 1u);
        // The malformed text must not be sent in place of a key.
        EXPECT_FALSE(stub.requests()[0].header(kKeyHeader).has_value());
        EXPECT_TRUE(rig.h.consoleHas(c.line));
        // The content of a malformed file must not be repeated in the line that reports it.
        EXPECT_TRUE(rig.noLineHolds("secret"));
    }
}

TEST(RankingClientPlayer, RegistrationWithoutAKeyFileSendsNothing) {
    wt::LoopbackStub stub([](const wt::StubRequest&) { return text("42"); });
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl());
    // A folder under the key file's name can be neither read as a key nor replaced by a file.
    fs::create_directory(rig.keyPath());  // in the way of the key file
    std::optional<Registration> result;
    rig.client().register_player(valuesOf("Lily", "TW", 7, "F"), [&](const Registration& r) { result = r; });
    // No frame has run since the call, so the callback was called inside register_player itself.
    // Callers must be ready for that.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->outcome, Outcome::NotSent);
    EXPECT_FALSE(result->id.has_value());
    // Frames run before the count, so a request sent late would still be seen.
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(stub.count(), 0u);
    EXPECT_TRUE(rig.h.consoleHas("registration not sent: player.key cannot be read"));
    EXPECT_FALSE(isConnected(rig.app().myapp.playerinfo));
}

TEST(RankingClientPlayer, MalformedKeyIsReplacedAtRegistration) {
    wt::LoopbackStub stub([](const wt::StubRequest&) { return text("42"); });
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl());
    ASSERT_TRUE(rig.h.eng().files.writeAtomic(kPlayerKeyFile, engine::Folder::Documents, "garbage"));
    rig.client().register_player(valuesOf("Lily", "TW", 7, "F"), {});
    ASSERT_TRUE(rig.settle());
    const PlayerKeyFile::Loaded key = PlayerKeyFile(rig.h.eng().files, rig.keyPath()).load();
    ASSERT_EQ(key.status, PlayerKeyFile::Status::Ok);
    ASSERT_EQ(stub.count(), 1u);
    // The key sent is the one now in the file. If they differed, the service would know the player
    // by a key the app no longer has.
    EXPECT_EQ(stub.requests()[0].header(kKeyHeader), key.key);
    EXPECT_TRUE(rig.h.consoleHas("player.key is malformed; a new player key replaces it"));
}

// ---- Network failures -----------------------------------------------------------------------------------

// Sends the four operations whose failure is "Network error!", the download and an upload; the profile
// update's failure has no line of its own (its result says so).
void sendEverything(Rig& rig, std::optional<bool>& uploadFailed, std::optional<Outcome>& profileOutcome) {
    // The upload reads this file first and sends nothing without it, which would leave its
    // callback uncalled.
    ASSERT_TRUE(rig.h.eng().files.writeAtomic("77.jpg", engine::Folder::Documents, "jpeg"));
    rig.client().register_player(valuesOf("Lily", "TW", 7, "F"), {});
    // The results are written when the requests end, after this function has returned, so the
    // caller's variables must live until settle() is done.
    rig.client().save_remote_mysql(valuesOf("Lily", "TW", 7, "F"), 77, 0,
                                   [&](const WriteResult& w) { profileOutcome = w.outcome; });
    rig.client().submit_total_score(kSummary, 77);
    rig.client().fetch_player_rank(77, {});
    rig.client().fetch_ranking_all({});
    rig.client().download_player_photo(77);
    // Built from the client's own address, so the same code serves the dead port and the slow
    // stub.
    rig.client().uploadBinary("77.jpg", rig.client().baseUrl() + "playerimage.php",
                              [&](const engine::HttpAnswer& a) { uploadFailed = a.networkError; });
}

void expectNetworkFailures(Rig& rig, const json& recordBefore, const json& listBefore,
                           const std::optional<bool>& uploadFailed,
                           const std::optional<Outcome>& profileOutcome) {
    // Registration, score, rank and list give one line each. The exact count also shows that the
    // profile update and the download do not print this line.
    EXPECT_EQ(rig.h.consoleCount(kNetworkError), 4u);
    EXPECT_TRUE(rig.h.consoleHas("Network error - download failed"));
    // Fails both when the upload reported no network error and when its callback never came,
    // because an empty optional does not equal true.
    EXPECT_EQ(uploadFailed, true);
    EXPECT_EQ(profileOutcome, Outcome::NetworkError);
    // A failed request must not cost the player the record or the list already on the device.
    EXPECT_EQ(rig.app().myapp.playerinfo, recordBefore);
    EXPECT_EQ(rig.app().myapp.ranking_data, listBefore);
    EXPECT_EQ(rig.session().playerId(), 77);
    EXPECT_EQ(rig.session().player_rank_position, "");
}

TEST(RankingClientNetwork, DeadPortGivesNetworkErrors) {
    const int port = wt::deadLoopbackPort();
    // Without a usable port number the address below would not test a refused connection.
    ASSERT_GT(port, 0);
    // The '/' at the end matters because file names are appended straight to the address.
    Rig rig("http://127.0.0.1:" + std::to_string(port) + "/", withPlayer(connectedRecord(77)));
    rig.writeKey(kKey);
    const json record = rig.app().myapp.playerinfo, list = rig.app().myapp.ranking_data;
    std::optional<bool> uploadFailed;
    std::optional<Outcome> profileOutcome;
    sendEverything(rig, uploadFailed, profileOutcome);
    ASSERT_TRUE(rig.settle());
    expectNetworkFailures(rig, record, list, uploadFailed, profileOutcome);
}

TEST(RankingClientNetwork, SlowServerPastTheTimeOutGivesNetworkErrors) {
    // The last field holds the answers back, so the requests are received but get no reply before
    // the client gives up.
    wt::LoopbackStub stub([](const wt::StubRequest&) { return wt::StubReply{200, "", "text/plain", true}; });
    ASSERT_TRUE(stub.ok());
    Rig rig(stub.baseUrl(), withPlayer(connectedRecord(77)));
    rig.writeKey(kKey);
    // Set before anything is sent so that it applies to all the requests below.
    rig.h.eng().http.setTimeoutMs(kShortTimeoutMs);
    const json record = rig.app().myapp.playerinfo, list = rig.app().myapp.ranking_data;
    std::optional<bool> uploadFailed;
    std::optional<Outcome> profileOutcome;
    sendEverything(rig, uploadFailed, profileOutcome);
    ASSERT_TRUE(rig.settle());
    // This tells the case from the dead port: the connections worked and the failures come from
    // waiting.
    EXPECT_EQ(stub.count(), 7u);  // every request arrived; none was answered in time
    expectNetworkFailures(rig, record, list, uploadFailed, profileOutcome);
}

// ---- Against the real service ---------------------------------------------------------------------------

class RankingClientService : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        service_ = wt::RankdService::start(&why);
        // A skip in SetUp keeps the test body from running, so url() is not called without a
        // service.
        if (!service_) GTEST_SKIP() << why;
    }
    std::string url() const { return service_->baseUrl(); }

    // The test framework builds a new fixture for each test, so each has a service of its own. The
    // expected rank 1 and the list of one row depend on that.
    std::unique_ptr<wt::RankdService> service_;
};

// The hub's whole talk through the session: registration, score, then rank and list.
TEST_F(RankingClientService, RegistersSubmitsAndRanks) {
    Rig rig(url());
    int replaced = 0, ranked = 0;
    // Set before the talk starts so that no answer can come before its counter is in place.
    rig.session().onRankingReplaced = [&] { ++replaced; };
    rig.session().onRankAnswered = [&] { ++ranked; };
    rig.session().refreshStanding();
    // The rank and the list are waited for separately, so their order does not matter; the empty
    // queue then shows that nothing more is to come.
    ASSERT_TRUE(
        rig.pumpUntil([&] { return replaced > 0 && ranked > 0 && rig.h.eng().http.inFlight() == 0; }));
    ASSERT_TRUE(rig.session().playerId().has_value());
    const long long id = *rig.session().playerId();
    EXPECT_TRUE(rig.h.consoleHas("mysql_player_id:" + std::to_string(id)));
    const json saved = json::parse(*rig.h.eng().files.read("playerinfo.json", engine::Folder::Documents));
    EXPECT_EQ(saved[0].at("mysql_player_id"), id);
    EXPECT_EQ(saved[0].at("connected"), true);
    EXPECT_TRUE(rig.h.consoleHas("saved!"));
    // The only player of a fresh service is first. The rank is kept as the text of the answer.
    EXPECT_EQ(rig.session().player_rank_position, "1");
    EXPECT_EQ(ranked, 1);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(rig.h.consoleHas("total player:1"));
    const json& list = rig.app().myapp.ranking_data;
    // The service's single row has taken the place of the fixture's list.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].at("playername"), "Wordlark");
    EXPECT_EQ(list[0].at("country"), "US");
    EXPECT_EQ(list[0].at("gender"), "M");
    EXPECT_EQ(list[0].at("age"), 0);
    // The score was read from the fixture's level table and travelled through the service and
    // back.
    EXPECT_EQ(list[0].at("total_score"), 300);
    const auto key = PlayerKeyFile(rig.h.eng().files, rig.keyPath()).load();
    ASSERT_EQ(key.status, PlayerKeyFile::Status::Ok);
    EXPECT_TRUE(rig.noLineHolds(key.key));
}

TEST_F(RankingClientService, NamesArriveIntact) {
    const char* names[] = {kAwkwardName, kAsciiName, "\xE5\xB0\x8F\xE6\x98\x8E" /* 小明 */, "Lily Ann"};
    // One app (so one key, one player) per name: at registration, then replaced by a profile update.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        Rig rig(url());
        // Searches by name and not by position: the service is shared by all the names, so rows of
        // earlier rounds are in the list too. A row without a name counts as having an empty one.
        auto rowNamed = [&](const std::string& wanted) -> std::optional<json> {
            for (const json& row : rig.app().myapp.ranking_data)
                if (row.value("playername", "") == wanted) return row;
            return std::nullopt;
        };
        auto fetchList = [&] {
            rig.client().fetch_ranking_all([&](const ListAnswer& a) {
                // The client only delivers the list, so the test stores it where rowNamed looks.
                if (a.list) rig.app().myapp.ranking_data = *a.list;
            });
            ASSERT_TRUE(rig.settle());
        };
        const std::optional<Registration> reg = registered(rig, valuesOf(name, "TW", 9, "F"));
        // The first check covers a callback that never came, the second an answer without an id.
        ASSERT_TRUE(reg && reg->id);
        fetchList();
        const std::optional<json> row = rowNamed(name);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->at("country"), "TW");
        EXPECT_EQ(row->at("age"), 9);
        EXPECT_EQ(row->at("gender"), "F");

        const std::string renamed = std::string(name) + "2";
        // The final 0 goes out as withphoto=0.
        rig.client().save_remote_mysql(valuesOf(renamed, "NO", 10, "M"), *reg->id, 0);
        ASSERT_TRUE(rig.settle());
        fetchList();
        const std::optional<json> updated = rowNamed(renamed);
        ASSERT_TRUE(updated.has_value());
        EXPECT_EQ(updated->at("country"), "NO");
        EXPECT_EQ(updated->at("age"), 10);
        // The old name must be gone, which shows that the update changed the player's row and did
        // not add a second one.
        EXPECT_FALSE(rowNamed(name).has_value());
    }
}

// The first registration creates the key file and the second finds it. The service knows the
// player by the key, so the new name does not make a new player.
TEST_F(RankingClientService, SecondRegistrationWithTheKeyKeepsThePlayer) {
    Rig rig(url());
    std::vector<long long> ids;
    for (const char* name : {"First", "Second"}) {
        const std::optional<Registration> reg = registered(rig, valuesOf(name, "TW", 9, "F"));
        ASSERT_TRUE(reg && reg->id);
        ids.push_back(*reg->id);
    }
    EXPECT_EQ(ids[0], ids[1]);
}

TEST_F(RankingClientService, PhotoTravelsOnlyWithTheKey) {
    Rig rig(url());
    const std::optional<Registration> reg = registered(rig, valuesOf("Lily", "TW", 7, "F"));
    ASSERT_TRUE(reg && reg->id);
    const long long id = *reg->id;
    const std::string name = std::to_string(id) + ".jpg";
    const std::string photoPath = rig.h.documents() + "/" + name;
    // Draws nothing into a square JPEG, written where uploadBinary looks for the name. The side
    // alone decides the picture, so 16 and 8 give different files.
    auto photo = [&](float side) {
        EXPECT_TRUE(rig.h.eng().renderer.renderToJpeg(photoPath, {0, 0}, {side, side}, [] {}));
        return *engine::readWholeFile(photoPath);
    };
    auto upload = [&]() {
        std::optional<engine::HttpAnswer> answer;
        EXPECT_TRUE(rig.client().uploadBinary(name, url() + "playerimage.php",
                                              [&](const engine::HttpAnswer& a) { answer = a; }));
        EXPECT_TRUE(rig.pumpUntil([&] { return answer.has_value(); }));
        // When no answer came in time the failure is already recorded, and a default answer lets
        // the test run on to its other checks.
        return answer.value_or(engine::HttpAnswer{});
    };
    auto download = [&]() {
        std::optional<bool> ok;
        rig.client().download_player_photo(id, [&](bool r) { ok = r; });
        EXPECT_TRUE(rig.pumpUntil([&] { return ok.has_value(); }));
        EXPECT_EQ(ok, true);
        // Downloads land in the temporary folder while the upload reads from the documents, so the
        // bytes compared are those the service sent back.
        return engine::readWholeFile(rig.h.temporary() + "/" + name).value_or("");
    };

    const std::string first = photo(16);
    const engine::HttpAnswer accepted = upload();
    EXPECT_FALSE(accepted.networkError);
    EXPECT_EQ(accepted.status, 200);
    EXPECT_EQ(download(), first);

    // Without the key the service refuses the upload and keeps the first photo.
    const std::string key = PlayerKeyFile(rig.h.eng().files, rig.keyPath()).load().key;
    ASSERT_TRUE(fs::remove(rig.keyPath()));
    // Overwrites the local photo with different bytes, so a wrongly accepted upload would show in
    // the last comparison.
    ASSERT_NE(photo(8), first);
    const engine::HttpAnswer refused = upload();
    // A refusal is still an answer: the status tells it from a lost connection.
    EXPECT_FALSE(refused.networkError);
    EXPECT_EQ(refused.status, 403);
    EXPECT_TRUE(rig.h.consoleHas(kKeyMissingLine));
    rig.writeKey(key);
    EXPECT_EQ(download(), first);
}

}  // namespace
}  // namespace wordlark
