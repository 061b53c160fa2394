// The player session against the real wordlark-rankd on loopback: directly, behind a line that holds
// chosen answers back (a slow service), and with no service at all (a dead port). Each test reads the
// outcome where a family would see it: the player record on disk and the service's own ranking.
#include "app/player_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app.h"
#include "e2e/service_probe.h"
#include "net/player_key.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/net/held_line.h"
#include "support/net/loopback_stub.h"
#include "support/net/rankd_service.h"
#include "support/pump.h"

namespace wordlark {
namespace {

namespace fs = std::filesystem;
namespace wt = wordlark::testing;
using nlohmann::json;

constexpr std::chrono::seconds kAnswerLimit{10};
constexpr const char* kOtherKey1 = "11111111111111111111111111111111";
constexpr const char* kOtherKey2 = "22222222222222222222222222222222";
const json kFreshInstall = json::array({{{"connected", false}}});

PlayerValues typed(std::string name, int age, std::string gender) {
    PlayerValues v;
    v.name = std::move(name);
    v.country = "US";  // the harness device's country
    v.age = age;
    v.gender = std::move(gender);
    return v;
}

// One run of the app on a documents folder that outlives it, talking over real HTTP to `url`.
class AppRun {
public:
    AppRun(const std::string& url, const std::string& documents, const std::string& resources) {
        wt::HarnessOptions options;
        options.fakeHttp = false;
        options.rankingUrl = url;
        options.documentsDir = documents;
        options.resourceDir = resources;
        h_ = std::make_unique<wt::Harness>(options);
    }
    wt::Harness& h() { return *h_; }
    PlayerSession& session() { return h_->app().session(); }
    json record() { return h_->app().myapp.playerinfo.at(0); }
    json storedRecord() {
        return json::parse(
            h_->eng().files.read("playerinfo.json", engine::Folder::Documents).value_or("null"), nullptr,
            false)[0];
    }
    // Runs frames until `done` holds, for at most kAnswerLimit of real time.
    bool pumpUntil(const std::function<bool()>& done) { return wt::pumpUntil(*h_, done, kAnswerLimit); }
    bool settle() {
        return pumpUntil([this] { return h_->eng().http.inFlight() == 0; });
    }

private:
    std::unique_ptr<wt::Harness> h_;
};

class PlayerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        service_ = wt::RankdService::start(&why);
        if (!service_) GTEST_SKIP() << why;
        probe_ = std::make_unique<wt::ServiceProbe>(service_->baseUrl());
    }
    // A new run of the app on this test's documents folder, with `playerinfo` written first when given.
    std::unique_ptr<AppRun> startApp(const std::string& url,
                                     const std::optional<json>& playerinfo = std::nullopt) {
        if (resources_.empty()) {
            wt::FixtureContent content;
            content.playerinfo = kFreshInstall;
            resources_ = wt::writeResourceFixture(dir_.path() + "/resources", content);
            fs::create_directories(documents());
        }
        if (playerinfo)
            std::ofstream(documents() + "/playerinfo.json", std::ios::binary) << playerinfo->dump();
        return std::make_unique<AppRun>(url, dir_.path() + "/documents", resources_);
    }
    // The child's own folder in the documents folder the app runs on.
    std::string documents() const { return dir_.path() + "/documents/child-1"; }
    std::string url() const { return service_->baseUrl(); }
    std::string deadUrl() const { return "http://127.0.0.1:" + std::to_string(wt::deadLoopbackPort()) + "/"; }

    // The service's row for the player named `name`, and how many rows have that name.
    std::optional<json> rowNamed(const std::string& name, int* count = nullptr) {
        std::optional<json> found;
        int n = 0;
        for (const json& row : probe_->rankingList())
            if (row.value("playername", "") == name) {
                ++n;
                if (!found) found = row;
            }
        if (count) *count = n;
        return found;
    }

    wt::TempDir dir_;
    std::string resources_;
    std::unique_ptr<wt::RankdService> service_;
    std::unique_ptr<wt::ServiceProbe> probe_;
};

// A profile saved with the service down is the player's profile: kept on disk, and the registration that
// runs once the service is back carries it, not the device's defaults.
TEST_F(PlayerSessionTest, AProfileSavedOfflineIsTheOneRegisteredLater) {
    {
        auto offline = startApp(deadUrl(), kFreshInstall);
        std::optional<ProfileSaved> saved;
        offline->session().saveProfile(typed("Zoe", 6, kGirlGender),
                                       [&](const ProfileSaved& s) { saved = s; });
        ASSERT_TRUE(offline->pumpUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(saved->state, ProfileSaved::State::Waiting);
        EXPECT_TRUE(offline->h().consoleHas("Network error!"));
        const json record = offline->storedRecord();
        EXPECT_EQ(record.at("connected"), true);
        EXPECT_EQ(record.at("playername"), "Zoe");
        EXPECT_EQ(record.at("age"), 6);
        EXPECT_EQ(record.at("gender"), "F");
        EXPECT_FALSE(record.contains("mysql_player_id"));
    }
    auto online = startApp(url());
    online->session().refreshStanding();
    ASSERT_TRUE(online->settle());
    const std::optional<long long> id = online->session().playerId();
    ASSERT_TRUE(id.has_value());
    const json record = online->storedRecord();
    EXPECT_EQ(record.at("mysql_player_id"), *id);
    EXPECT_EQ(record.at("playername"), "Zoe");
    EXPECT_EQ(record.at("age"), 6);
    const std::optional<json> row = rowNamed("Zoe");
    ASSERT_TRUE(row.has_value()) << "the service lists the typed name";
    EXPECT_EQ(row->at("age"), 6);
    EXPECT_EQ(row->at("gender"), "F");
    EXPECT_EQ(row->at("total_score"), 300);
    EXPECT_FALSE(rowNamed("Wordlark").has_value()) << "the device's name never reached the service";
}

// Save, then straight to the hub while the registration is still out: one registration, and the name
// typed last is the one the service ends with.
TEST_F(PlayerSessionTest, OneRegistrationIsInFlightAndTypedValuesNeverGoBack) {
    wt::HeldLine line(url());
    ASSERT_TRUE(line.ok());
    line.hold("player_insert.php?flag=1");
    auto app = startApp(line.baseUrl(), kFreshInstall);
    auto& session = app->session();
    std::optional<ProfileSaved> first, second;
    session.saveProfile(typed("Zoe", 6, kGirlGender), [&](const ProfileSaved& s) { first = s; });
    session.refreshStanding();  // the hub opens
    session.refreshStanding();  // and again
    ASSERT_TRUE(app->pumpUntil([&] { return line.held() == 1; }));
    session.saveProfile(typed("Zoey", 7, kGirlGender), [&](const ProfileSaved& s) { second = s; });
    app->h().frames(3);
    EXPECT_EQ(line.requestsTo("player_insert.php?flag=1").size(), 1u);
    EXPECT_TRUE(session.registering());

    line.release();
    ASSERT_TRUE(app->pumpUntil([&] { return first && second && app->h().eng().http.inFlight() == 0; }));
    EXPECT_EQ(line.requestsTo("player_insert.php?flag=1").size(), 1u) << "one registration only";
    ASSERT_TRUE(session.playerId().has_value());
    const json record = app->storedRecord();
    EXPECT_EQ(record.at("playername"), "Zoey");
    EXPECT_EQ(record.at("age"), 7);
    EXPECT_EQ(record.at("mysql_player_id"), *session.playerId());
    const std::optional<json> row = rowNamed("Zoey");
    ASSERT_TRUE(row.has_value()) << "the profile update after the registration brought the newer name";
    EXPECT_EQ(row->at("age"), 7);
    EXPECT_FALSE(rowNamed("Zoe").has_value());
    EXPECT_FALSE(rowNamed("Wordlark").has_value());
}

// The rank and the list are asked for only once the service has answered the score: they then describe
// the new score (the player's 300 beats the others' 100 and 200).
TEST_F(PlayerSessionTest, RankAndListFollowTheScoresAnswer) {
    ASSERT_GT(probe_->addPlayer("Ann", "TW", 8, "F", 200, kOtherKey1), 0);
    ASSERT_GT(probe_->addPlayer("Ben", "TW", 9, "M", 100, kOtherKey2), 0);
    wt::HeldLine line(url());
    ASSERT_TRUE(line.ok());
    auto app = startApp(line.baseUrl(), kFreshInstall);
    auto& session = app->session();
    std::optional<bool> registered;
    session.ensureRegistered([&](bool ok) { registered = ok; });
    ASSERT_TRUE(app->pumpUntil([&] { return registered.has_value(); }));
    ASSERT_TRUE(*registered);
    EXPECT_EQ(probe_->rankOf(*session.playerId()), "3") << "before the score, the player is last";

    line.hold("player_insert.php?flag=3");
    int ranked = 0, listed = 0;
    session.onRankAnswered = [&] { ++ranked; };
    session.onRankingReplaced = [&] { ++listed; };
    session.refreshStanding();
    ASSERT_TRUE(app->pumpUntil([&] { return line.held() == 1; }));
    app->h().frames(5);
    EXPECT_TRUE(line.requestsTo("player_rank.php").empty());
    EXPECT_TRUE(line.requestsTo("ranking_all.php").empty());

    line.release();
    ASSERT_TRUE(app->pumpUntil([&] { return ranked == 1 && listed == 1; }));
    EXPECT_EQ(session.player_rank_position, "1");
    const json& list = app->h().app().myapp.ranking_data;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].at("playername"), "Wordlark");
    EXPECT_EQ(list[0].at("total_score"), 300);
}

// The caps the app keeps to are the service's own: the longest name and the oldest age pass, one more
// is refused, and a refusal comes back as one, never as saved.
TEST_F(PlayerSessionTest, TheFormLimitsAreTheServicesCaps) {
    std::string name;
    while (name.size() + 2 <= kMaxNameBytes) name += "\xC3\xA9";  // é
    ASSERT_EQ(name.size(), kMaxNameBytes);
    struct Case {
        const char* label;
        std::string name;
        int age;
        ProfileSaved::State state;
        std::string field;
    };
    const Case cases[] = {
        {"at the caps", name, kMaxAge, ProfileSaved::State::Saved, ""},
        {"name one byte over", name + "a", 7, ProfileSaved::State::Refused, "playername"},
        {"age one over", "Zoe", kMaxAge + 1, ProfileSaved::State::Refused, "age"},
    };
    auto app = startApp(url(), kFreshInstall);
    std::optional<bool> registered;
    app->session().ensureRegistered([&](bool ok) { registered = ok; });
    ASSERT_TRUE(app->pumpUntil([&] { return registered.has_value(); }));
    ASSERT_TRUE(*registered);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        app->h().clearConsole();
        std::optional<ProfileSaved> saved;
        app->session().saveProfile(typed(c.name, c.age, kBoyGender),
                                   [&](const ProfileSaved& s) { saved = s; });
        ASSERT_TRUE(app->pumpUntil([&] { return saved.has_value(); }));
        EXPECT_EQ(saved->state, c.state);
        EXPECT_EQ(saved->field, c.field);
        EXPECT_EQ(app->h().consoleHasPrefix("profile update refused: the service answered 400"),
                  c.state == ProfileSaved::State::Refused);
    }
    const std::optional<json> row = rowNamed(name);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->at("age"), kMaxAge);
}

// A record whose key file is gone: the service refuses its writes. The session registers the player once
// more under the child's values, and the score lands under the new id; the old entry stays.
TEST_F(PlayerSessionTest, ARefusedKeyLeadsToOneNewRegistrationThatKeepsTheChild) {
    long long oldId = 0;
    {
        auto first = startApp(url(), kFreshInstall);
        std::optional<ProfileSaved> saved;
        first->session().saveProfile(typed("Mia", 8, kGirlGender), [&](const ProfileSaved& s) { saved = s; });
        ASSERT_TRUE(first->pumpUntil([&] { return saved.has_value(); }));
        ASSERT_EQ(saved->state, ProfileSaved::State::Saved);
        oldId = first->session().playerId().value_or(0);
        ASSERT_GT(oldId, 0);
    }
    ASSERT_TRUE(fs::remove(documents() + "/" + kPlayerKeyFile));

    wt::HeldLine line(url());
    ASSERT_TRUE(line.ok());
    auto app = startApp(line.baseUrl());
    int listed = 0;
    app->session().onRankingReplaced = [&] { ++listed; };
    app->session().refreshStanding();
    ASSERT_TRUE(app->pumpUntil([&] { return listed == 1 && app->h().eng().http.inFlight() == 0; }));
    auto& h = app->h();
    EXPECT_TRUE(h.consoleHasPrefix("score refused: the service answered 403"));
    EXPECT_TRUE(h.consoleHas("the service refused the player key of player " + std::to_string(oldId) +
                             "; registering the player again"));
    EXPECT_EQ(line.requestsTo("player_insert.php?flag=1").size(), 1u);
    EXPECT_EQ(h.consoleCount("saved!"), 1u) << "only the submission under the new id";

    const std::optional<long long> newId = app->session().playerId();
    ASSERT_TRUE(newId.has_value());
    EXPECT_NE(*newId, oldId);
    const json record = app->storedRecord();
    EXPECT_EQ(record.at("mysql_player_id"), *newId);
    EXPECT_EQ(record.at("playername"), "Mia");
    EXPECT_EQ(record.at("age"), 8);
    EXPECT_EQ(record.at("gender"), "F");
    EXPECT_EQ(PlayerKeyFile(h.eng().files, kPlayerKeyFile).load().status, PlayerKeyFile::Status::Ok);
    int mias = 0;
    const std::optional<json> row = rowNamed("Mia", &mias);
    EXPECT_EQ(mias, 2) << "the old entry stays on the service";
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->at("total_score"), 300);
    EXPECT_EQ(probe_->rankOf(*newId), "1");
}

// The same for a profile Save: the refused update leads to the new registration, which carries the
// typed values; the Save then reports saved.
TEST_F(PlayerSessionTest, ARefusedKeyOnSaveRegistersTheTypedValues) {
    {
        auto first = startApp(url(), kFreshInstall);
        std::optional<bool> registered;
        first->session().ensureRegistered([&](bool ok) { registered = ok; });
        ASSERT_TRUE(first->pumpUntil([&] { return registered.has_value(); }));
        ASSERT_TRUE(*registered);
    }
    ASSERT_TRUE(fs::remove(documents() + "/" + kPlayerKeyFile));
    auto app = startApp(url());
    std::optional<ProfileSaved> saved;
    app->session().saveProfile(typed("Noah", 5, kBoyGender), [&](const ProfileSaved& s) { saved = s; });
    ASSERT_TRUE(app->pumpUntil([&] { return saved.has_value() && app->h().eng().http.inFlight() == 0; }));
    EXPECT_EQ(saved->state, ProfileSaved::State::Saved);
    EXPECT_TRUE(app->h().consoleHasPrefix("profile update refused: the service answered 403"));
    const std::optional<json> row = rowNamed("Noah");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->at("age"), 5);
    EXPECT_EQ(app->storedRecord().at("mysql_player_id"), *app->session().playerId());
}

// With no service at all the session loses nothing: the record stays as it was, the list stays, and
// every request ends in a console line.
TEST_F(PlayerSessionTest, WithTheServiceDownNothingIsLost) {
    auto app = startApp(deadUrl(), kFreshInstall);
    const json listBefore = app->h().app().myapp.ranking_data;
    const json recordBefore = app->record();
    app->session().refreshStanding();
    ASSERT_TRUE(app->settle());
    EXPECT_EQ(app->h().consoleCount("Network error!"), 2u) << "the registration and the list";
    EXPECT_EQ(app->record(), recordBefore);
    EXPECT_EQ(app->h().app().myapp.ranking_data, listBefore);
    EXPECT_FALSE(app->session().registering());
    EXPECT_FALSE(app->session().playerId().has_value());
}

}  // namespace
}  // namespace wordlark
