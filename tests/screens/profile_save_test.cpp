// What Save answers the child with, and a profile saved while the ranking service could not be reached:
// kept on the device, marked, and sent once the service answers again, before the board asks for the list.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/player_session.h"
#include "app/translations.h"
#include "controls/text_field.h"
#include "net/encoding.h"
#include "screens/hub_fixture.h"

namespace wordlark::testing {
namespace {

constexpr const char* kProfile = "scr_playerinfo";
constexpr const char* kHub = "scr_voc_olympic";
constexpr const char* kClap = "music/claphand.mp3";
constexpr const char* kBuzz = "music/bad.mp3";
constexpr const char* kSavedFace = "images/face_happy.png";

const engine::HttpAnswer kNoNetwork{true, 0, "", "could not connect"};
const engine::HttpAnswer kOk{false, 200, "ok", ""};

struct Device {
    const char* name;
    HarnessOptions options;
};

const Device kDevices[] = {
    {"phone", {.pixelWidth = 540, .pixelHeight = 1200}},
    {"tablet", {.pixelWidth = 640, .pixelHeight = 1024}},
};

std::string shotPath(const std::string& name) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/wordlark_profile";
    std::filesystem::create_directories(dir);
    return dir + "/" + name + ".png";
}

struct ProfileApp {
    explicit ProfileApp(nlohmann::json playerinfo, HarnessOptions options = {})
        : app(files(std::move(playerinfo)), options) {
        app.h().eng().scenes.registerScene(
            "scr_match_photo", [](engine::Engine& e) { return std::make_unique<engine::Scene>(e); });
        opened = app.open(kProfile);
    }
    static PlayerFiles files(nlohmann::json playerinfo) {
        PlayerFiles f;
        f.playerinfo = std::move(playerinfo);
        return f;
    }
    Harness& h() { return app.h(); }
    float W() { return h().app().W(); }
    float H() { return h().app().H(); }
    void save() { h().tap(W() / 2 - 50, H() - 50); }
    void typeAge(const std::string& digits) {
        h().tap(130, 280);
        for (int i = 0; i < 3; ++i) h().key("Backspace");
        h().text(digits);
    }
    engine::Text* savedText() { return h().findText(std::string(translate("Saved", "en"))); }
    nlohmann::json stored() { return readJson(app.documents() + "/playerinfo.json")[0]; }
    std::vector<std::string> sounds(size_t mark) { return h().sounds(mark); }

    PlayerFilesApp app;
    bool opened = false;
};

size_t countOf(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

// The position of the first request whose URL contains `part`, after `from`; -1 when there is none.
int sentIndex(Harness& h, const std::string& part, int from = 0) {
    const auto& sent = h.http().sent;
    for (size_t i = static_cast<size_t>(from); i < sent.size(); ++i)
        if (sent[i].url.find(part) != std::string::npos) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Save answers at once, with the network or without it: the clap and a happy face with "Saved!" above the
// buttons, whole on the screen, gone again after a few seconds. A second Save shows it afresh.
TEST(ProfileSave, SaveAnswersWithAClapAndASavedSignThatGoesAway) {
    for (const auto& device : kDevices) {
        SCOPED_TRACE(device.name);
        ProfileApp p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}), device.options);
        ASSERT_TRUE(p.opened);
        ASSERT_EQ(p.savedText(), nullptr);
        size_t mark = p.h().soundMark();
        p.save();
        EXPECT_EQ(countOf(p.sounds(mark), kClap), 1u) << "the child hears it";
        ASSERT_NE(p.savedText(), nullptr) << "and sees it";
        p.h().advance(300);
        engine::Text* text = p.savedText();
        auto* face = p.h().findPicture(kSavedFace);
        ASSERT_NE(face, nullptr);
        for (engine::DisplayObject* o : {static_cast<engine::DisplayObject*>(text), face}) {
            const engine::Vec2 c = p.h().centre(*o);
            EXPECT_GE(c.x - o->width / 2, 0);
            EXPECT_LE(c.x + o->width / 2, p.W());
            EXPECT_LT(c.y + o->height / 2, p.H() - 50 - 32) << "above the Save and Home buttons";
            EXPECT_GT(c.y - o->height / 2, 330) << "below the form";
        }
        p.h().shot(shotPath(std::string("saved_") + device.name));
        // The network never answers here; the sign goes all the same.
        p.h().advance(3000);
        EXPECT_EQ(p.savedText(), nullptr);
        mark = p.h().soundMark();
        p.save();
        p.h().advance(1500);
        p.save();
        EXPECT_EQ(countOf(p.sounds(mark), kClap), 2u);
        p.h().advance(1500);
        EXPECT_NE(p.savedText(), nullptr) << "the second Save's sign lasts its own time";
    }
}

// A value the service refuses takes the sign away again: the red frame and the buzz say what happened.
TEST(ProfileSave, ARefusalTakesTheSavedSignAway) {
    ProfileApp p(nlohmann::json::array({connectedRecord(31)}));
    ASSERT_TRUE(p.opened);
    p.save();
    ASSERT_NE(p.savedText(), nullptr);
    const size_t mark = p.h().soundMark();
    ASSERT_TRUE(p.h().http().answer("flag=2", {false, 400, "bad request: age", ""}));
    p.h().frames(2);
    EXPECT_EQ(p.savedText(), nullptr);
    EXPECT_EQ(countOf(p.sounds(mark), kBuzz), 1u);
}

// A profile saved while the service cannot be reached, on a record that has its id: the record keeps the
// new age and marks the update as not sent; the next run's hub sends it as soon as the service answers the
// score, and asks for the list only once the update is taken, so the board shows the new age.
TEST(ProfileSave, AProfileSavedOfflineIsSentOnceTheServiceAnswersAgain) {
    ProfileApp p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}));
    ASSERT_TRUE(p.opened);
    p.typeAge("9");
    p.save();
    ASSERT_TRUE(p.h().http().answer("flag=2", kNoNetwork));
    p.h().frames(2);
    EXPECT_EQ(p.stored().at("age"), 9);
    EXPECT_EQ(p.stored().value("profile_pending", false), true);

    // The next run, online again.
    p.app.restart();
    Harness& h = p.h();
    h.eng().scenes.registerScene("scr_match_photo",
                                 [](engine::Engine& e) { return std::make_unique<engine::Scene>(e); });
    ASSERT_TRUE(p.app.open(kHub));
    ASSERT_TRUE(h.http().answer("flag=3", kOk)) << "the score goes first";
    h.frames(2);
    const int update = sentIndex(h, "player_insert.php?flag=2&");
    ASSERT_GE(update, 0) << "the profile saved offline goes out";
    EXPECT_NE(h.http().sent[static_cast<size_t>(update)].url.find("&age=9&gender=F&id=31"),
              std::string::npos);
    EXPECT_EQ(sentIndex(h, "ranking_all.php"), -1) << "the list waits for the update";
    ASSERT_TRUE(h.http().answer("flag=2", kOk));
    h.frames(2);
    EXPECT_GT(sentIndex(h, "ranking_all.php"), update);
    EXPECT_FALSE(readJson(p.app.documents() + "/playerinfo.json")[0].contains("profile_pending"));

    // Sent once: the next visit has nothing left to send.
    ASSERT_TRUE(p.app.open(kProfile));
    ASSERT_TRUE(p.app.open(kHub));
    const size_t before = h.http().sent.size();
    ASSERT_TRUE(h.http().answer("flag=3", kOk));
    h.frames(2);
    EXPECT_EQ(sentIndex(h, "flag=2", static_cast<int>(before)), -1);
}

// Online, nothing is marked: a Save the service answers leaves the record as the form wrote it.
TEST(ProfileSave, ASaveTheServiceTakesLeavesNothingToSend) {
    ProfileApp p(nlohmann::json::array({connectedRecord(31, "Mia", "F", 7)}));
    ASSERT_TRUE(p.opened);
    p.typeAge("8");
    p.save();
    ASSERT_TRUE(p.h().http().answer("flag=2", kNoNetwork));
    p.h().frames(2);
    ASSERT_TRUE(p.stored().contains("profile_pending"));
    p.save();  // the network is back while the child is still on the form
    ASSERT_TRUE(p.h().http().answer("flag=2", kOk));
    p.h().frames(2);
    EXPECT_FALSE(p.stored().contains("profile_pending"));
    EXPECT_EQ(p.stored().at("age"), 8);
}

}  // namespace wordlark::testing
