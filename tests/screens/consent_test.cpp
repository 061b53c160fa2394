// A grown-up decides what leaves the device: a new device's hub sends nothing about the child, only the
// grown-ups' check leads to the consent step, the answer is kept with the player record, the photo goes
// only when ticked, the camera's first use asks a grown-up, taking it back deletes the child at the
// service, and answers that come after the hub has gone start nothing new. The check and the step are
// also drawn on a phone, a tablet and the desktop in the three interface languages.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "app/player_session.h"
#include "app/translations.h"
#include "net/player_key.h"
#include "screens/hub_fixture.h"
#include "screens/parent/consent_step.h"
#include "screens/parent/gate_rules.h"
#include "screens/parent/parental_gate.h"
#include "support/parental_gate_support.h"

namespace wordlark::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Opening this scene starts requests, and what they are depends on the stored consent. With the
// board agreed it sends the score (flag=3) first, and the answer to that sets off the rank and the
// list. On a device not yet asked, it reads the ranking list and nothing else. The counts in the
// tests below rest on this order.
constexpr const char* kHub = "scr_voc_olympic";
// Tests that need an existing key write this string to the key file themselves; the withdrawal
// test then expects the same string in the header of the delete request.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

// Clears the harness's consent defaults, so a record carries no answer unless the test writes one
// into it. The options come in by value, and other settings such as model or language can still be
// changed on the result.
HarnessOptions askedNothing(HarnessOptions o = {}) {
    o.consent = "";
    o.consentPhoto = false;
    return o;
}

// Hidden objects count as absent, so a null result serves the tests as proof that a panel is
// closed. The walk runs on after a match, and the `!found` test is what keeps the first one. The
// pointer belongs to the stage: look it up again after a tap that may close or rebuild the panel.
engine::DisplayObject* named(Harness& h, const std::string& name) {
    engine::DisplayObject* found = nullptr;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (!found && o.name == name && o.effectivelyVisible()) found = &o;
    });
    return found;
}

// True means that a tap was sent to the object's centre, not that the object acted on it, so
// callers check the effect separately. False means that nothing visible has that name.
bool tapNamed(Harness& h, const std::string& name) {
    engine::DisplayObject* o = named(h, name);
    if (!o) return false;
    const engine::Vec2 c = h.centre(*o);
    h.tap(c.x, c.y);
    return true;
}

// Every text of the consent step shown now, joined.
std::string stepText(Harness& h) {
    std::string all;
    engine::DisplayObject* step = named(h, kConsentStepName);
    if (!step) return all;
    // The cast is unchecked: the object with the step's name has to be a group.
    static_cast<engine::Group*>(step)->forEach([&](engine::DisplayObject& o) {
        // Each text is followed by a space, so a phrase the tests search for must stand whole in
        // one text or run over two neighbouring ones at a word boundary.
        if (auto* t = dynamic_cast<engine::Text*>(&o)) all += t->text() + " ";
    });
    return all;
}

// Reads the file again on each call, so the tests judge what has reached the device's storage and
// not the session's values in memory. It takes the first record of the array.
json stored(const PlayerFilesApp& app) { return readJson(app.documents() + "/playerinfo.json")[0]; }

// Requests that say something about the child: everything but reading the ranking list.
std::vector<std::string> aboutTheChild(Harness& h) {
    // Works by exclusion: a request of a new kind counts as being about the child until it is
    // excepted here. Method and URL are joined so that a failing test can print what was sent.
    std::vector<std::string> out;
    for (const auto& r : h.http().sent)
        if (r.url.find("ranking_all.php") == std::string::npos) out.push_back(r.method + " " + r.url);
    return out;
}

// An ASSERT in here returns from this helper alone, not from the test. Callers therefore wrap the
// call in ASSERT_NO_FATAL_FAILURE, or they would carry on without the step on the screen.
void openConsentThroughTheGate(Harness& h) {
    ASSERT_TRUE(tapNamed(h, "grown-ups")) << "the hub's grown-ups button";
    ASSERT_TRUE(parentalGateShown(h));
    EXPECT_EQ(named(h, kConsentStepName), nullptr) << "the step only behind the check";
    ASSERT_NO_FATAL_FAILURE(passParentalGate(h));
    ASSERT_NE(named(h, kConsentStepName), nullptr);
}

TEST(Consent, ANewDeviceSendsNothingAboutTheChild) {
    PlayerFiles files;
    files.ranking = rankingRows(4);
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    h.advance(500);
    // The streamed message is evaluated only when the expectation fails, that is when the list has
    // an entry, so front() is never called on an empty list.
    EXPECT_TRUE(aboutTheChild(h).empty()) << aboutTheChild(h).front();
    EXPECT_EQ(sentTo(h, "ranking_all.php?").size(), 1u) << "reading the list stays allowed";
    ASSERT_TRUE(h.http().answer("ranking_all.php", {false, 200, rankingRows(6).dump(), ""}));
    h.frames(2);
    // The file gave four rows and the answer gives six, so a size of six shows that the answer
    // replaced the file's list.
    EXPECT_EQ(h.app().myapp.ranking_data.size(), 6u);
    EXPECT_NE(h.findText("on this device"), nullptr) << "the child's own standing";
    EXPECT_EQ(h.findText("-"), nullptr) << "no rank where there is none";

    // Whatever the screens ask of the session, nothing goes.
    auto& session = h.app().session();
    // These stay empty until the callbacks run, which lets the test tell "never called" from
    // "called with some state".
    std::optional<ProfileSaved> saved, photo;
    PlayerValues typed = session.values();
    typed.name = "Mia";
    session.saveProfile(typed, [&](const ProfileSaved& s) { saved = s; });
    session.announcePhoto([&](const ProfileSaved& s) { photo = s; });
    EXPECT_FALSE(session.uploadPhoto("playerinfo.json", {}));
    // Starts as true, so the check for false further down also proves that the callback ran.
    bool registered = true;
    session.ensureRegistered([&](bool ok) { registered = ok; });
    h.advance(500);
    EXPECT_TRUE(aboutTheChild(h).empty());
    // Has to be an ASSERT: the next lines dereference both optionals.
    ASSERT_TRUE(saved && photo);
    EXPECT_EQ(saved->state, ProfileSaved::State::OnDevice);
    EXPECT_EQ(photo->state, ProfileSaved::State::OnDevice);
    EXPECT_FALSE(registered);
    EXPECT_EQ(stored(app).at("playername"), "Mia") << "the profile is kept on the device";
    EXPECT_FALSE(stored(app).contains("consent")) << "still not asked";
    EXPECT_FALSE(fs::exists(app.documents() + "/" + kPlayerKeyFile)) << "no key is even made";
}

TEST(Consent, AGrownUpAgreesAndTheFirstRegistrationCarriesTheRecordsValues) {
    PlayerFiles files;
    // The player has a profile but the id 0, so agreeing must lead to a registration (flag=1) and
    // not just to a score for a known player. The age and gender here are the ones looked for in
    // the request's URL.
    files.playerinfo = json::array({{{"connected", true},
                                     {"playername", "Lily"},
                                     {"country", "TW"},
                                     {"age", 6},
                                     {"gender", "F"},
                                     {"mysql_player_id", 0}}});
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    ASSERT_NO_FATAL_FAILURE(openConsentThroughTheGate(h));
    const std::string text = stepText(h);
    for (const char* part : {"name, age, gender, country and quiz scores", "127.0.0.1:9", "nickname",
                             "name, country, age and score", "photo stays on this device", "take it all back",
                             "Play on the board", "Keep everything on this device"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    EXPECT_TRUE(aboutTheChild(h).empty()) << "reading is not agreeing";

    ASSERT_TRUE(tapNamed(h, kConsentBoardButtonName));
    EXPECT_EQ(named(h, kConsentStepName), nullptr);
    // A copy taken before the registration is answered. The id arrives later, so it is checked
    // with a fresh read at the end.
    const json rec = stored(app);
    EXPECT_EQ(rec.at("consent"), "board");
    EXPECT_TRUE(
        std::regex_match(rec.at("consent_date").get<std::string>(), std::regex(R"(\d{4}-\d{2}-\d{2})")));
    EXPECT_EQ(rec.at("consent_photo"), false) << "the box was not ticked";
    const auto registrations = sentTo(h, "player_insert.php?flag=1");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_NE(registrations[0].url.find("&age=6&gender=F"), std::string::npos) << registrations[0].url;
    // The body "55" is the new player's id. It must turn up twice: as id=55 in the score request
    // that follows, and as mysql_player_id in the stored record.
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "55", ""}));
    h.frames(2);
    EXPECT_EQ(sentTo(h, "flag=3&total_score=300&level_reached=1&id=55").size(), 1u);
    EXPECT_EQ(sentTo(h, "player_insert.php?flag=1").size(), 1u) << "exactly one registration";
    EXPECT_EQ(stored(app).at("mysql_player_id"), 55);
    EXPECT_EQ(h.findText("on this device"), nullptr);
}

TEST(Consent, ClosingTheCheckOrTheStepChangesNothing) {
    PlayerFiles files;
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    ASSERT_TRUE(tapNamed(h, "grown-ups"));
    ASSERT_TRUE(tapNamed(h, kParentalGateCloseName));
    EXPECT_FALSE(parentalGateShown(h));
    ASSERT_NO_FATAL_FAILURE(openConsentThroughTheGate(h));
    // The box is ticked before the step is closed, to show that a tick by itself is not an answer:
    // no consent is stored and nothing is sent.
    ASSERT_TRUE(tapNamed(h, kConsentPhotoBoxName));
    ASSERT_TRUE(tapNamed(h, kConsentCloseName));
    EXPECT_EQ(named(h, kConsentStepName), nullptr);
    // Gives anything started by the closing time to show up before the test claims that nothing
    // was written or sent.
    h.advance(300);
    EXPECT_FALSE(stored(app).contains("consent"));
    EXPECT_TRUE(aboutTheChild(h).empty());
    // Keeping everything on the device is an answer of its own.
    ASSERT_NO_FATAL_FAILURE(openConsentThroughTheGate(h));
    ASSERT_TRUE(tapNamed(h, kConsentDeviceButtonName));
    EXPECT_EQ(stored(app).at("consent"), "device");
    h.advance(300);
    EXPECT_TRUE(aboutTheChild(h).empty());
}

TEST(Consent, ThreeWrongAnswersThenThirtySecondsOnTheClock) {
    PlayerFiles files;
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    ASSERT_TRUE(tapNamed(h, "grown-ups"));
    // Each round types 1 and confirms it. The test relies on 1 never being the right answer to a
    // question.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(tapParentalGateKey(h, 1));
        ASSERT_TRUE(tapParentalGateKey(h, kParentalGateOkKey));
    }
    EXPECT_NE(h.findText("Three wrong answers. Wait 30 s."), nullptr);
    // A tenth of a second more than ten seconds, so the countdown has surely moved from 30 to 20.
    // With the 20000 ms below, 30100 ms have gone by, just past the end of the wait.
    h.advance(10100);
    EXPECT_NE(h.findText("Three wrong answers. Wait 20 s."), nullptr) << "the wait counts down";
    EXPECT_EQ(named(h, kParentalGateQuestionName), nullptr) << "no question to answer while waiting";
    h.advance(20000);
    EXPECT_NE(named(h, kParentalGateQuestionName), nullptr);
    // Once the wait is over a right answer passes as usual; the earlier wrong ones leave no
    // lasting lock.
    ASSERT_NO_FATAL_FAILURE(passParentalGate(h));
    EXPECT_NE(named(h, kConsentStepName), nullptr);
}

// A child tapping anywhere, as fast as a child taps, for ten minutes on the clock: the check is never
// passed. When the child closes it, the grown-ups button opens it again.
TEST(Consent, AChildsRandomTapsNeverPassTheCheck) {
    PlayerFiles files;
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    engine::Random taps;
    // A fixed seed gives the same taps on every run, so a failure can be repeated.
    taps.seed(2024);
    const float W = h.app().W(), H = h.app().H();
    int opened = 0;
    // Half the taps land on the pad's keys, the rest anywhere.
    std::vector<engine::Vec2> keys;
    // 600000 ms on the harness's clock, not in real time. Each turn advances it by at least 50 ms,
    // so the loop ends after 12000 turns at the latest.
    const double end = h.now() + 10 * 60 * 1000;
    while (h.now() < end) {
        // A random tap may have closed the check. It is then opened again and the key positions
        // are gathered anew. They are kept as points, not as pointers, so nothing dangles when the
        // check goes away.
        if (!parentalGateShown(h)) {
            ASSERT_TRUE(tapNamed(h, "grown-ups"));
            ++opened;
            keys.clear();
            h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
                if (o.name == kParentalGateKeyName) keys.push_back(h.centre(o));
            });
        }
        // Values in braces are evaluated from left to right, so x is drawn before y and the seeded
        // sequence does not depend on the compiler.
        engine::Vec2 at{static_cast<float>(taps.integer(0, static_cast<int>(W))),
                        static_cast<float>(taps.integer(0, static_cast<int>(H)))};
        if (taps.integer(0, 1) == 0 && !keys.empty())
            at = keys[static_cast<size_t>(taps.integer(0, static_cast<int>(keys.size()) - 1))];
        h.tap(at.x, at.y);
        h.advance(taps.integer(50, 400));
        // Checked after every tap: if the check were passed, it would be gone at the top of the
        // loop, and the attempt to reopen it would hide the real cause.
        ASSERT_EQ(named(h, kConsentStepName), nullptr) << "passed after " << opened << " openings";
    }
    // Backs up the look at the screen with the log, which would also show a pass whose step had
    // already vanished again.
    EXPECT_EQ(h.consoleCount("the grown-ups' check was passed"), 0u);
    EXPECT_GT(h.consoleCount("the grown-ups' check was closed"), 0u) << "the taps did reach the check";
    EXPECT_FALSE(stored(app).contains("consent"));
    EXPECT_TRUE(aboutTheChild(h).empty());
}

TEST(Consent, ThePhotoStaysOnTheDeviceUnlessTickedAndTheCameraAsksAGrownUpFirst) {
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "photo ticked" : "photo not ticked");
        PlayerFiles files;
        // The id 31 comes back as the name of the photo's file, 31.jpg, further down.
        json rec = connectedRecord(31);
        rec["consent"] = "board";
        rec["consent_date"] = "2026-01-01";
        rec["consent_photo"] = ticked;
        files.playerinfo = json::array({rec});
        PlayerFilesApp app(files, askedNothing());
        auto& h = app.h();
        writeFile(app.documents() + "/" + kPlayerKeyFile, kKey);
        // By default fs::permissions replaces the whole mode, so group and others lose whatever
        // access the new file was created with.
        fs::permissions(app.documents() + "/" + kPlayerKeyFile,
                        fs::perms::owner_read | fs::perms::owner_write);
        ASSERT_TRUE(app.open("scr_playerinfo"));
        // Set before the tap, so that the picture is ready when the capture asks for it.
        h.camera().nextPicture = Harness::sourceDir() + "/assets/images/water.png";
        const float W = h.app().W();
        // Taps the photo control by its position, 68 right of the middle and 108 down. If the
        // layout of the screen moves, this point and the one for the second photo must move with
        // it.
        h.tap(W / 2 + 68, 108);
        EXPECT_TRUE(parentalGateShown(h)) << "the check comes before the camera";
        EXPECT_EQ(h.camera().captures, 0);
        ASSERT_NO_FATAL_FAILURE(passParentalGate(h));
        h.frames(3);
        EXPECT_EQ(h.camera().captures, 1);
        EXPECT_TRUE(fs::exists(app.documents() + "/31.jpg")) << "the photo is kept on the device";
        // The tick decides about sending alone: in both rounds the picture is taken and stored,
        // but the upload and its announcement go out once when ticked and not at all otherwise.
        EXPECT_EQ(sentTo(h, "playerimage.php").size(), ticked ? 1u : 0u);
        EXPECT_EQ(sentTo(h, "withphoto=1").size(), ticked ? 1u : 0u);
        // Allowed once: the next photo goes straight to the camera.
        h.tap(W / 2 + 68, 108);
        EXPECT_FALSE(parentalGateShown(h));
        h.frames(3);
        EXPECT_EQ(h.camera().captures, 2);
    }
}

// The chain score, then rank and list runs only while the hub is shown: a score answered after the hub
// has gone asks for nothing, and a list answered after it has gone is not kept, so the next visit opens on
// the list of ranking_data.json and starts its own requests.
TEST(Consent, AnswersAfterTheHubHasGoneStartNothingNew) {
    PlayerFiles files;
    files.playerinfo = json::array({connectedRecord(31)});
    files.ranking = rankingRows(3);
    // Uses the harness's default consent, unlike the tests around it, because here the hub has to
    // send its score.
    PlayerFilesApp app(files);
    auto& h = app.h();
    ASSERT_TRUE(app.open(kHub));
    ASSERT_EQ(sentTo(h, "flag=3").size(), 1u);
    ASSERT_TRUE(app.open("scene_play"));
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(3);
    EXPECT_TRUE(sentTo(h, "player_rank.php").empty());
    EXPECT_TRUE(sentTo(h, "ranking_all.php").empty());

    ASSERT_TRUE(app.open(kHub));
    // sentTo looks through everything sent since the app started, so the counts add up: one score
    // from the first visit and one from this.
    ASSERT_EQ(sentTo(h, "flag=3").size(), 2u) << "a later visit starts its own";
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    ASSERT_EQ(sentTo(h, "ranking_all.php").size(), 1u);
    ASSERT_TRUE(app.open("scene_play"));
    // Both requests were still open when the hub was left. The rank and the list are answered
    // separately, since each must be dropped by itself.
    ASSERT_TRUE(h.http().answer("player_rank.php", {false, 200, "2", ""}));
    ASSERT_TRUE(h.http().answer("ranking_all.php", {false, 200, rankingRows(9).dump(), ""}));
    h.frames(3);
    // The row counts differ on purpose: three rows come from the file and nine from the late
    // answer, so the size tells which list was kept. The names Player3 and Player9 do the same on
    // the screen.
    EXPECT_EQ(h.app().myapp.ranking_data.size(), 3u) << "the file's list, not the late answer";
    EXPECT_EQ(h.app().session().player_rank_position, "");
    ASSERT_TRUE(app.open(kHub));
    EXPECT_NE(h.findText("Player3"), nullptr);
    EXPECT_EQ(h.findText("Player9"), nullptr);
}

TEST(Consent, TakingItBackDeletesThePlayerAtTheServiceAndDropsTheKeyAndTheId) {
    PlayerFiles files;
    json rec = connectedRecord(31, "Mia", "F", 7);
    rec["consent"] = "board";
    rec["consent_date"] = "2026-01-01";
    rec["consent_photo"] = true;
    files.playerinfo = json::array({rec});
    PlayerFilesApp app(files, askedNothing());
    auto& h = app.h();
    const std::string keyFile = app.documents() + "/" + kPlayerKeyFile;
    writeFile(keyFile, kKey);
    fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(app.open(kHub));
    // Settles the score sent on opening, so that it is not still waiting while the withdrawal
    // runs.
    ASSERT_TRUE(h.http().answer("flag=3", {false, 200, "ok", ""}));
    h.frames(2);
    ASSERT_NO_FATAL_FAILURE(openConsentThroughTheGate(h));
    EXPECT_NE(stepText(h).find("Now: playing on the board."), std::string::npos);
    ASSERT_TRUE(tapNamed(h, kConsentDeviceButtonName));
    const auto deletes = sentTo(h, "player_delete.php");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].method, "POST");
    EXPECT_EQ(deletes[0].body, "id=31");
    EXPECT_EQ(deletes[0].contentType, "application/x-www-form-urlencoded");
    bool keyed = false;
    // Name and value must match within the same header; the key under another name would not
    // count.
    for (const auto& [name, value] : deletes[0].headers)
        keyed = keyed || (name == kPlayerKeyHeader && value == kKey);
    EXPECT_TRUE(keyed);
    // The order matters: the refusal is stored before the service has answered, while the id and
    // the key file go only after the answer "deleted" below.
    EXPECT_EQ(stored(app).at("consent"), "device") << "nothing more goes while the answer is out";
    ASSERT_TRUE(h.http().answer("player_delete.php", {false, 200, "deleted", ""}));
    h.frames(2);
    const json after = stored(app);
    EXPECT_FALSE(after.contains("mysql_player_id"));
    EXPECT_FALSE(after.contains("playerid"));
    EXPECT_EQ(after.at("playername"), "Mia") << "the child's data stays on the device";
    EXPECT_EQ(after.at("age"), 7);
    EXPECT_FALSE(fs::exists(keyFile));
    EXPECT_NE(h.findText("on this device"), nullptr);
    // Marks the end of what has been sent so far, so the loop judges only the requests of the new
    // hub visit and not the earlier score and deletion.
    const size_t before = h.http().sent.size();
    ASSERT_TRUE(app.open("scene_play"));
    ASSERT_TRUE(app.open(kHub));
    for (size_t i = before; i < h.http().sent.size(); ++i)
        EXPECT_NE(h.http().sent[i].url.find("ranking_all.php"), std::string::npos) << h.http().sent[i].url;
}

TEST(Consent, AWithdrawalTheServiceDidNotConfirmKeepsTheKeyToTryAgain) {
    struct Case {
        engine::HttpAnswer answer;
        bool keyKept;
    };
    // The answer's fields are a failure flag, the status, the body and an error text. Success and
    // keeping the key are separate matters: 403 reports false to the caller and still drops the
    // key and the id, while 404 reports false and keeps both.
    const Case cases[] = {
        {{true, 0, "", "refused"}, true},        // no service
        {{false, 404, "not found", ""}, true},   // a service without the deletion
        {{false, 403, "forbidden", ""}, false},  // the key is not this player's: no retry can mend it
        {{false, 200, "deleted", ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.status);
        PlayerFiles files;
        json rec = connectedRecord(31);
        rec["consent"] = "board";
        files.playerinfo = json::array({rec});
        PlayerFilesApp app(files, askedNothing());
        auto& h = app.h();
        const std::string keyFile = app.documents() + "/" + kPlayerKeyFile;
        writeFile(keyFile, kKey);
        fs::permissions(keyFile, fs::perms::owner_read | fs::perms::owner_write);
        // An optional, because false is a valid result here and must not be confused with a
        // callback that never ran.
        std::optional<bool> ok;
        h.app().session().withdraw([&](bool r) { ok = r; });
        ASSERT_TRUE(h.http().answer("player_delete.php", c.answer));
        h.frames(2);
        ASSERT_TRUE(ok.has_value());
        EXPECT_EQ(*ok, c.answer.status == 200);
        EXPECT_EQ(fs::exists(keyFile), c.keyKept);
        // The id is kept or dropped together with the key, since a new attempt needs both: the id
        // in the body and the key in the header.
        EXPECT_EQ(stored(app).contains("mysql_player_id"), c.keyKept);
        // Holds in all four cases: even when the deletion fails, the stored answer is no longer
        // "board".
        EXPECT_EQ(stored(app).at("consent"), "device");
    }
}

// The check and the step as a grown-up sees them, on each screen size and in each interface language:
// nothing runs off the panel, and the pictures are written for a person to look at.
TEST(Consent, TheCheckAndTheStepOnEveryScreenSizeAndLanguage) {
    struct Device {
        const char* name;
        const char* model;
        int w, h;
    };
    const Device devices[] = {
        {"phone", "iPhone", 640, 960}, {"tablet", "iPad", 1536, 2048}, {"desktop", "Desktop", 640, 1024}};
    // Pairs the app's language with the device preference that must lead to it: a device set to
    // zh-Hant-TW has to give zh-Hant.
    const std::pair<const char*, const char*> langs[] = {
        {"en", "en-US"}, {"zh-Hant", "zh-Hant-TW"}, {"zh-Hans", "zh-Hans-CN"}};
    // Lands in the directory the test is run from. Three devices, three languages and two panels
    // make 18 pictures, with names such as gate_phone_en.png; a new run writes to the same names.
    const std::string out = fs::current_path().string() + "/consent-shots";
    fs::create_directories(out);
    for (const Device& d : devices) {
        for (const auto& [lang, pref] : langs) {
            SCOPED_TRACE(std::string(d.name) + " " + lang);
            PlayerFiles files;
            files.ranking = rankingRows(10);
            HarnessOptions o = askedNothing();
            o.model = d.model;
            o.pixelWidth = d.w;
            o.pixelHeight = d.h;
            o.lang = pref;
            PlayerFilesApp app(files, o);
            auto& h = app.h();
            ASSERT_TRUE(app.open(kHub));
            EXPECT_EQ(h.app().lang(), lang);
            const float W = h.app().W(), H = h.app().H();
            ASSERT_TRUE(tapNamed(h, "grown-ups"));
            h.advance(100);
            EXPECT_TRUE(h.shot(out + "/gate_" + d.name + "_" + lang + ".png"));
            ASSERT_NO_FATAL_FAILURE(passParentalGate(h));
            h.advance(100);
            EXPECT_TRUE(h.shot(out + "/consent_" + d.name + "_" + lang + ".png"));
            // Every text of the step lies inside the screen.
            static_cast<engine::Group*>(named(h, kConsentStepName))->forEach([&](engine::DisplayObject& o) {
                auto* t = dynamic_cast<engine::Text*>(&o);
                if (!t || t->text().empty()) return;
                // x is where the anchor sits, so the left edge lies anchor.x times the scaled
                // width before it. A text at x 160 with anchor 0.5, width 100 and scale 1 runs
                // from 110 to 210.
                const float left = t->x - t->anchor.x * t->width * t->xScale;
                EXPECT_GE(left, 0) << t->text();
                // The half unit allows for rounding in the measured text width.
                EXPECT_LE(left + t->width * t->xScale, W + 0.5f) << t->text();
                EXPECT_LE(t->y, H) << t->text();
            });
            EXPECT_NE(named(h, kConsentBoardButtonName), nullptr);
            EXPECT_LE(named(h, kConsentDeviceButtonName)->y, H);
        }
    }
}

}  // namespace
}  // namespace wordlark::testing
