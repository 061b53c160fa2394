// One child's whole visit, end to end, against the real ranking service on a loopback port: the main
// menu and its music; a card in each of the three grids, one of them spelled on the on-screen keyboard;
// the quiz hub registering the new player and showing the service's ranking; three quiz rounds that end
// by time-out, by lives and by ten right answers; and the profile screen saving a new name, age and gender
// and taking a photo that the service keeps for this player alone.
//
// The app reaches the service through a recording relay (wire_tap.h), so the test sees both what the app
// sent and, by asking the service itself, what the service made of it.
//
// A second visit starts with the service down: the child types a profile and plays, the service comes
// back, and the hub registers the child once with the typed values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "controls/text_field.h"
#include "e2e/service_probe.h"
#include "e2e/wire_tap.h"
#include "net/encoding.h"
#include "net/player_key.h"
#include "screens/cards_support.h"
#include "screens/hub_fixture.h"
#include "screens/parent/consent_step.h"
#include "support/net/held_line.h"
#include "support/net/rankd_service.h"
#include "support/parental_gate_support.h"
#include "support/pump.h"

namespace wordlark::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- The device and the places a child taps (content units of a 320 x 512 screen) --------------------

constexpr float W = 320, H = 512;

struct Spot {
    float x, y;
};
constexpr Spot kMenuAnimals{W / 2 - 90, 120}, kMenuFruit{W / 2, 120}, kMenuFood{W / 2 + 90, 120};
constexpr Spot kMenuHub{W / 2, H / 2 + 70}, kMenuPlayer{W - 60, H / 2 + 120};
constexpr Spot kGridHome{W - 40, 450};
constexpr Spot kCardHome{35, 150};
constexpr Spot kQuizHome{W - 35, H - 50};
constexpr Spot kProfileSave{W / 2 - 50, H - 50}, kProfileHome{W / 2 + 50, H - 50};
constexpr Spot kCamera{W / 2 + 68, 108};
constexpr Spot kNameField{190, 180}, kAgeField{130, 280}, kGirlRadio{200, 230};
constexpr float kHubPictureY = 380;
constexpr float kBoardRankX = 25;  // the rank numbers' column

constexpr const char* kMusic = "music/Day_With_Kate_060_sec_mp3.mp3";
constexpr const char* kGood = "music/claphand.mp3";
constexpr const char* kBad = "music/bad.mp3";
constexpr const char* kFailure = "music/failure.mp3";

// ---- The other children on the board before this visit -------------------------------------------------

struct OtherChild {
    const char* name;
    const char* country;
    int age;
    const char* gender;
    long long score;
};
// All fourteen score above a new player's 0 (the shipped level table is that of a player who has not
// played), so the new player comes 15th, last, on the board's second page.
constexpr OtherChild kOthers[] = {
    {"Zoe", "NO", 8, "F", 9000},   {"Kai", "JP", 7, "M", 8600},   {"Yuki", "JP", 6, "F", 8200},
    {"Omar", "EG", 8, "M", 7800},  {"Ines", "BR", 7, "F", 7400},  {"Tomas", "DE", 9, "M", 7000},
    {"Leila", "FR", 6, "F", 6600}, {"Finn", "IE", 8, "M", 6200},  {"Maya", "IN", 7, "F", 5800},
    {"Ravi", "IN", 9, "M", 5400},  {"Nora", "CA", 6, "F", 5000},  {"Jonas", "SE", 8, "M", 4000},
    {"Elif", "TR", 7, "F", 3000},  {"Pablo", "MX", 5, "M", 2000},
};
constexpr int kPlayersOnBoard = static_cast<int>(std::size(kOthers)) + 1;
constexpr const char* kNewPlayerRank = "15";
constexpr long long kLevelTableScore = 0;  // the shipped levels.json: no level played
constexpr int kLevelReached = 1;

// A well-formed player key of the other child number `n`.
std::string otherKey(size_t n) {
    const std::string key = std::to_string(n);
    return std::string(kPlayerKeyLength - key.size(), 'a') + key;
}

// ---- Small readers ---------------------------------------------------------------------------------------

size_t countIn(const std::vector<std::string>& v, const std::string& s) {
    return static_cast<size_t>(std::count(v.begin(), v.end(), s));
}

bool anyStartsWith(const std::vector<std::string>& v, const std::string& prefix) {
    return std::any_of(v.begin(), v.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

int fileMode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

std::string withoutNewline(std::string s) {
    if (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
}

// ---- The grids ----------------------------------------------------------------------------------------

struct GridVisit {
    const char* name;
    Spot menuButton;
    const char* grid;
    int cell;
    Spot cellCentre;
    const char* title;    // the card's title: the word and its translation
    const char* picture;  // the card's picture
    const char* cry;      // what the tap plays; nullptr: nothing of the animal sounds
};
// The spelling exercise on a card, and the card the completed word moves on to.
struct Spelling {
    char wrongKey;  // pressed first
    const char* nextTitle;
    const char* nextPicture;
    const char* nextCry;
};

// Cells are counted row by row from the top left; cell k of a grid of c columns and pitch p is centred
// at (p * column - 20, 50 + p * row).
const GridVisit kAnimalsVisit{"animals",  kMenuAnimals, "scr_animals_list",       2,
                              {100, 110}, "cat 貓",     "images/animals/cat.png", "animals_sound/cat.mp3"};
const Spelling kSpellTheCat{'z', "cow 乳牛", "images/animals/cow.png", "animals_sound/cow.mp3"};
const GridVisit kFruitVisit{"fruit",   kMenuFruit,   "scr_fruit_list",         1,
                            {40, 110}, "apple 蘋果", "images/fruit/apple.png", nullptr};
const GridVisit kFoodVisit{"food",     kMenuFood,  "scr_food_list",       2,
                           {120, 120}, "egg 雞蛋", "images/food/egg.png", nullptr};

// ---- The visit
// ---------------------------------------------------------------------------------------------

class ChildsVisit : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        service_ = RankdService::start(&why);
        if (!service_) GTEST_SKIP() << why;
        probe_ = std::make_unique<ServiceProbe>(service_->baseUrl());
        for (size_t i = 0; i < std::size(kOthers); ++i) {
            const OtherChild& c = kOthers[i];
            ASSERT_GT(probe_->addPlayer(c.name, c.country, c.age, c.gender, c.score, otherKey(i)), 0)
                << c.name;
        }
        wire_ = std::make_unique<WireTap>(service_->baseUrl());
        ASSERT_TRUE(wire_->ok());
        fs::copy_file(Harness::sourceDir() + "/assets/images/bg_star.jpg", camera_.path() + "/snapshot.jpg");
        h_ = std::make_unique<Harness>(
            HarnessOptions{.fakeHttp = false, .rankingUrl = wire_->baseUrl(), .start = false});
        ASSERT_TRUE(h_->platform().ok()) << h_->platform().error();
        h_->eng().scenes.setEventListener(
            [this](const std::string& s, const std::string& e) { events_.push_back(s + " " + e); });
    }

    Harness& h() { return *h_; }
    // A fresh install whose app talks to the service over `url`, in place of the one set up.
    void freshInstallOn(const std::string& url, const std::string& consent = "board") {
        h_ = std::make_unique<Harness>(
            HarnessOptions{.fakeHttp = false, .rankingUrl = url, .start = false, .consent = consent});
        ASSERT_TRUE(h_->platform().ok()) << h_->platform().error();
        events_.clear();
        h_->eng().scenes.setEventListener(
            [this](const std::string& s, const std::string& e) { events_.push_back(s + " " + e); });
    }
    std::string doc(const std::string& file) const { return h_->documents() + "/" + file; }
    // The player record in playerinfo.json; an empty object when the file holds none.
    json storedRecord() const {
        const json all = readJson(doc("playerinfo.json"));
        return all.is_array() && !all.empty() && all[0].is_object() ? all[0] : json::object();
    }
    int menuCreations() const {
        return static_cast<int>(std::count(events_.begin(), events_.end(), "scene_play create"));
    }

    // Runs frames (each 1/60 s of the app's time) until `done`, for at most `seconds` of real time: the
    // service answers in real time.
    template <class Pred>
    bool pumpUntil(Pred done, double seconds = 10) {
        return wordlark::testing::pumpUntil(h(), done,
                                            std::chrono::milliseconds(static_cast<long>(seconds * 1000)));
    }

    void tap(Spot s) { h().tap(s.x, s.y); }
    // Taps and expects `screen` to come up.
    void tapTo(Spot s, const std::string& screen) {
        tap(s);
        ASSERT_TRUE(h().waitForScene(screen)) << "expected " << screen << ", on " << h().scene();
    }
    // Taps and expects nothing to change screens.
    void tapIgnored(Spot s, const std::string& what) {
        const std::string on = h().scene();
        tap(s);
        h().advance(300);
        EXPECT_EQ(h().scene(), on) << what;
        EXPECT_FALSE(h().eng().scenes.transitioning()) << what;
    }

    std::vector<const engine::AudioEvent*> musicPlays() {
        std::vector<const engine::AudioEvent*> out;
        for (const auto& e : h().audio().events())
            if (e.what == "play" && e.file == kMusic) out.push_back(&e);
        return out;
    }
    std::string lastOnChannel1() {
        const auto& ev = h().audio().events();
        for (auto it = ev.rbegin(); it != ev.rend(); ++it)
            if (it->channel == 1) return it->what;
        return "(nothing)";
    }
    void expectMusicPlaying(const std::string& when) {
        EXPECT_EQ(musicPlays().size(), 1u) << "the music starts once in the whole visit; " << when;
        EXPECT_TRUE(h().audio().busy(1)) << when;
        EXPECT_FALSE(h().audio().paused(1)) << when;
    }

    // ---- 1. Start-up ------------------------------------------------------------------------------------

    void startUp() {
        h().start();
        ASSERT_TRUE(h().waitForScene("scene_play"));
        EXPECT_EQ(menuCreations(), 1);
        menu_ = h().eng().scenes.current();
        for (const char* f : {"playerinfo.json", "levels.json", "ranking_data.json", "voc.sqlite"})
            EXPECT_TRUE(fs::exists(doc(f))) << f << " seeded";
        EXPECT_FALSE(storedRecord().value("connected", true)) << "a new player";
        EXPECT_FALSE(fs::exists(doc(kPlayerKeyFile))) << "no key before the first registration";
        auto plays = musicPlays();
        ASSERT_EQ(plays.size(), 1u);
        EXPECT_EQ(plays[0]->channel, 1);
        EXPECT_EQ(plays[0]->loops, engine::kLoopForever);
        EXPECT_EQ(plays[0]->fadeInMs, 5000);
        expectMusicPlaying("at start-up");
        for (const char* button :
             {"button/btn_animal.png", "button/btn_fruit.png", "button/btn_food.png",
              "button/btn_olympic_en.png", "button/btn_player.png", "images/sound_on.png"})
            EXPECT_TRUE(h().shows(button)) << button;
    }

    // ---- 2. The grids and their cards -----------------------------------------------------------------

    void visitGrid(const GridVisit& v, const Spelling* spelling = nullptr) {
        SCOPED_TRACE(v.name);
        const int creations = menuCreations();
        const size_t mark = h().soundMark();
        ASSERT_NO_FATAL_FAILURE(tapTo(v.menuButton, v.grid));
        EXPECT_TRUE(h().audio().paused(1)) << "the grid pauses the music";
        EXPECT_EQ(lastOnChannel1(), "pause");

        tap(v.cellCentre);
        const double builtAt = h().now();
        const auto afterTap = h().sounds(mark);
        if (v.cry) {
            EXPECT_EQ(countIn(afterTap, v.cry), 1u) << "the animal's cry";
        } else {
            EXPECT_FALSE(anyStartsWith(afterTap, "animals_sound/")) << "nothing here cries";
        }
        ASSERT_TRUE(h().waitForScene("scr_vocabulary"));
        EXPECT_EQ(h().app().myapp.img_index, v.cell);
        EXPECT_EQ(cardTitle(h()), v.title);
        EXPECT_TRUE(h().shows(v.picture)) << v.picture;
        ASSERT_NO_FATAL_FAILURE(tapIgnored(kCardHome, "home waits until the card is ready"));

        const std::string word = wordOf(v.picture);
        const int n = static_cast<int>(word.size());
        runUntil(h(), builtAt, wordSpokenAt(n) + 2 * Harness::kFrameMs);
        EXPECT_EQ(slotString(h()), word) << "every letter has dropped";
        std::vector<std::string> letters;
        for (const auto& f : h().sounds(mark))
            if (f.rfind("letter_sound/", 0) == 0) letters.push_back(f);
        std::vector<std::string> expected;
        for (char c : word) expected.push_back(letterSoundFile(c));
        EXPECT_EQ(letters, expected) << "one letter sound a second, in order";
        const CategoryDescriptor& category = *descriptorFor(categoryOf(v.picture));
        EXPECT_EQ(countIn(h().sounds(mark), wordSoundFile(category, word)), 1u) << "the word is spoken";

        if (spelling) {
            ASSERT_NO_FATAL_FAILURE(spell(category, word, builtAt, *spelling));
        } else {
            ASSERT_NO_FATAL_FAILURE(tapTo(kCardHome, v.grid));
        }
        ASSERT_NO_FATAL_FAILURE(tapTo(kGridHome, "scene_play"));
        EXPECT_EQ(menuCreations(), creations) << "the menu was kept, not made again";
        EXPECT_EQ(h().eng().scenes.current(), menu_);
        EXPECT_EQ(lastOnChannel1(), "resume");
        expectMusicPlaying("back from the grid");
    }

    // The word of a card from its picture file: "images/animals/cat.png" is "cat".
    static std::string wordOf(const std::string& picture) {
        const auto slash = picture.rfind('/');
        return picture.substr(slash + 1, picture.size() - slash - 1 - std::string(".png").size());
    }
    static std::string categoryOf(const std::string& picture) {
        for (const auto& d : categoryDescriptors())
            if (picture.rfind(d.image_path, 0) == 0) return d.cate_type;
        return {};
    }

    // The spelling exercise of the card built at `builtAt`: one wrong key, then the word; the completion
    // sequence speaks it, lets the animal cry, and moves on to the next card, from which home leads back
    // to the grid once that card is ready.
    void spell(const CategoryDescriptor& category, const std::string& word, double builtAt,
               const Spelling& s) {
        const int n = static_cast<int>(word.size());
        runUntil(h(), builtAt, exerciseAt(n) + 2 * Harness::kFrameMs);
        ASSERT_TRUE(h().shows(keyPicture('a'))) << "the keyboard is up";
        EXPECT_EQ(slotString(h()), std::string(word.size(), '?'));

        size_t mark = h().soundMark();
        ASSERT_TRUE(h().tapPicture(keyPicture(s.wrongKey)));
        EXPECT_EQ(h().sounds(mark), std::vector<std::string>{kBad}) << "a wrong key buzzes";
        EXPECT_EQ(slotString(h()), std::string(word.size(), '?'));

        mark = h().soundMark();
        for (char c : word) ASSERT_TRUE(h().tapPicture(keyPicture(c))) << c;
        const double typedAt = h().now();
        EXPECT_EQ(slotString(h()), word);
        const int position = h().app().myapp.img_index;
        const std::string spoken = wordSoundFile(category, word), cry = cryFile(word);

        runUntil(h(), typedAt, 2000 + 3 * Harness::kFrameMs);
        auto sounds = h().sounds(mark);
        for (char c : word) EXPECT_GE(countIn(sounds, letterSoundFile(c)), 1u) << c;
        EXPECT_EQ(countIn(sounds, kGood), word.size()) << "a clap for every right letter";
        EXPECT_EQ(countIn(sounds, kBad), 0u);
        EXPECT_EQ(countIn(sounds, spoken), 1u) << "the word is said again";
        EXPECT_EQ(countIn(sounds, cry), 0u);
        runUntil(h(), typedAt, 4000 + 4 * Harness::kFrameMs);
        EXPECT_EQ(countIn(h().sounds(mark), cry), 1u) << "then the animal cries";
        EXPECT_EQ(h().app().myapp.img_index, position);
        runUntil(h(), typedAt, 6000 + 5 * Harness::kFrameMs);
        ASSERT_EQ(h().app().myapp.img_index, position + 1) << "then the next card";
        const double movedAt = h().now();  // at the latest
        EXPECT_EQ(cardTitle(h()), s.nextTitle);
        EXPECT_TRUE(h().shows(s.nextPicture)) << s.nextPicture;
        EXPECT_EQ(countIn(h().sounds(mark), s.nextCry), 1u) << "the next animal cries as its card comes";

        ASSERT_NO_FATAL_FAILURE(tapIgnored(kCardHome, "the next card is not ready yet"));
        runUntil(h(), movedAt,
                 wordSpokenAt(static_cast<int>(wordOf(s.nextPicture).size())) + 2 * Harness::kFrameMs);
        ASSERT_NO_FATAL_FAILURE(tapTo(kCardHome, category.home_screen));
    }

    // ---- 3. The hub, its board and the quiz ------------------------------------------------------------

    // Opens the hub from the menu and waits until the service has answered everything the hub asked.
    void openHub() {
        const size_t saved = h().consoleCount("saved!");
        const size_t lists = h().consoleCount("total player:" + std::to_string(kPlayersOnBoard));
        ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
        ASSERT_TRUE(pumpUntil([&] {
            return h().consoleCount("saved!") > saved &&
                   h().consoleCount("total player:" + std::to_string(kPlayersOnBoard)) > lists &&
                   h().eng().http.inFlight() == 0;
        })) << "the hub's requests were not all answered";
        EXPECT_TRUE(h().consoleHas(" Player rank :" + std::string(kNewPlayerRank)));
        EXPECT_EQ(h().app().myapp.ranking_data.size(), static_cast<size_t>(kPlayersOnBoard))
            << "the service's list replaced the cached one";
        EXPECT_EQ(statusText(W - 44), kNewPlayerRank) << "the rank on the bottom bar";
        EXPECT_EQ(statusText(92), "Level:" + std::to_string(kLevelReached));
        EXPECT_NE(h().findText("Score:" + std::to_string(kLevelTableScore)), nullptr);
        EXPECT_EQ(wire_->unanswered(), 0);
    }

    // The hub's bottom bar text starting at `x`.
    std::string statusText(float x) {
        for (auto* t : h().allTexts())
            if (std::abs(t->x - x) < 0.5f && std::abs(t->y - (H - 22)) < 0.5f) return t->text();
        return "(none)";
    }

    void firstHubVisit() {
        ASSERT_NO_FATAL_FAILURE(openHub());
        // The registration: the record is connected under the id the service gave, and the key is kept.
        const json record = storedRecord();
        ASSERT_TRUE(record.value("connected", false));
        id_ = record.value("mysql_player_id", 0LL);
        ASSERT_GT(id_, 0);
        EXPECT_EQ(record.value("playerid", 0LL), id_);
        EXPECT_EQ(record.value("playername", ""), "Wordlark") << "the device's name";
        EXPECT_EQ(record.value("country", ""), "US");
        EXPECT_EQ(record.value("age", -1), 0);
        EXPECT_EQ(record.value("gender", ""), "M");
        EXPECT_TRUE(h().consoleHas("mysql_player_id:" + std::to_string(id_)));
        EXPECT_EQ(fileMode(doc(kPlayerKeyFile)), 0600);
        key_ = withoutNewline(readFile(doc(kPlayerKeyFile)));
        ASSERT_TRUE(isWellFormedPlayerKey(key_));
        const auto reg = wire_->requestsTo("player_insert.php?flag=1");
        ASSERT_EQ(reg.size(), 1u);
        EXPECT_EQ(reg[0].header(kPlayerKeyHeader).value_or(""), key_);
        EXPECT_EQ(WireTap::queryValue(reg[0].target, "playername"), percentEncode(base64Encode("Wordlark")));
        // The service knows this key as that player: registering again with it gives the same id back.
        const ServiceAnswer again =
            probe_->get("player_insert.php?flag=1&playername=" + percentEncode(base64Encode("Wordlark")) +
                            "&country=" + percentEncode(base64Encode("US")) + "&age=0&gender=M",
                        key_);
        EXPECT_EQ(again.body, std::to_string(id_));

        // The level summary went in: the service ranks the player 15th of 15 with the level table's score.
        EXPECT_EQ(probe_->rankOf(id_), kNewPlayerRank);
        const json list = probe_->rankingList();
        ASSERT_EQ(list.size(), static_cast<size_t>(kPlayersOnBoard));
        me_ = list[std::stoul(kNewPlayerRank) - 1];
        EXPECT_EQ(me_.value("playername", ""), "Wordlark");
        EXPECT_EQ(me_.value("total_score", 0LL), kLevelTableScore);
        EXPECT_EQ(list, h().app().myapp.ranking_data) << "the app holds the service's list";

        // The board's first page is the service's top ten, not the cached list of the seed file.
        EXPECT_EQ(boardRanks(), rangeOf(1, 10));
        for (int i = 0; i < 10; ++i) EXPECT_NE(h().findText(kOthers[i].name), nullptr) << kOthers[i].name;
        EXPECT_EQ(h().findText("Mia"), nullptr) << "the cached list's first name is gone";
        EXPECT_EQ(h().findText("Wordlark"), nullptr) << "15th is on the second page";
    }

    std::vector<int> boardRanks() {
        std::vector<std::pair<float, int>> found;
        for (auto* t : h().allTexts())
            if (t->x == kBoardRankX) found.emplace_back(t->y, std::atoi(t->text().c_str()));
        std::sort(found.begin(), found.end());
        std::vector<int> out;
        for (auto& [y, rank] : found) out.push_back(rank);
        return out;
    }
    static std::vector<int> rangeOf(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }

    // Swipes the board up to the second page, where the child finds herself, and back down.
    void pageTheBoardDownAndBack() {
        const size_t ups = h().consoleCount("move up"), backs = h().consoleCount("tmp:1");
        h().drag(160, 250, 160, 150, 100);
        EXPECT_EQ(h().consoleCount("move up"), ups + 1);
        EXPECT_EQ(boardRanks(), rangeOf(11, kPlayersOnBoard));
        auto* name = h().findText("Wordlark");
        ASSERT_NE(name, nullptr) << "the new player is on the board";
        EXPECT_NE(h().findText("(" + me_.value("country_name", std::string("?")) + ")"), nullptr);
        EXPECT_NE(h().findText(std::to_string(kLevelTableScore)), nullptr);
        EXPECT_TRUE(h().shows("country/US.png"));
        h().drag(160, 150, 160, 250, 100);
        EXPECT_EQ(h().consoleCount("tmp:1"), backs + 1);
        EXPECT_EQ(boardRanks(), rangeOf(1, 10));
        EXPECT_EQ(h().findText("Wordlark"), nullptr);
        EXPECT_TRUE(h().shows("images/rank_1.png")) << "the medals are back";
    }

    // The quiz opened from the hub picture at (x, 380); its time 0 is the tap.
    void startQuiz(float x, const char* background) {
        const double start = h().now();
        h().tap(x, kHubPictureY);
        quizStart_ = h().now();
        ASSERT_GT(quizStart_, start);
        ASSERT_TRUE(h().waitForScene("scr_match_photo"));
        EXPECT_TRUE(h().shows(background)) << background;
        EXPECT_FALSE(h().eng().scenes.exists("scr_voc_olympic")) << "the quiz discarded the hidden hub";
        at(4001 + Harness::kFrameMs);
        ASSERT_EQ(quizPictures().size(), 4u) << "the first question after the countdown";
        EXPECT_FALSE(shownWord().empty());
    }
    void at(double ms) {
        const double target = quizStart_ + ms;
        if (target > h().now()) h().advance(target - h().now());
    }
    std::vector<engine::ImageButton*> quizPictures() {
        std::vector<engine::ImageButton*> out;
        h().eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
            if (auto* b = dynamic_cast<engine::ImageButton*>(&o);
                b && !b->name.empty() && b->effectivelyVisible())
                out.push_back(b);
        });
        return out;
    }
    std::string shownWord() {
        for (auto* t : h().allTexts())
            if (!t->text().empty() && t->text().back() == '?')
                return t->text().substr(0, t->text().size() - 1);
        return {};
    }
    void answer(bool right) {
        const std::string word = shownWord();
        for (auto* b : quizPictures())
            if ((b->name == word) == right) {
                const auto c = h().centre(*b);
                h().tap(c.x, c.y);
                return;
            }
        FAIL() << "no " << (right ? "right" : "wrong") << " picture for " << word;
    }
    std::string quizText(float x, float y) {
        for (auto* t : h().allTexts())
            if (std::abs(t->x - x) < 0.5f && std::abs(t->y - y) < 0.5f) return t->text();
        return "(none)";
    }
    std::string quizScore() { return quizText(W - 70, 90); }
    std::string quizClock() { return quizText(W / 2, 97); }

    // Home after the round: the menu, made anew with its loading step, the music going on.
    void homeFromTheQuiz() {
        const int creations = menuCreations();
        ASSERT_NO_FATAL_FAILURE(tapTo(kQuizHome, "scene_play"));
        EXPECT_EQ(menuCreations(), creations + 1) << "the quiz discarded the menu; it is made anew";
        h().advance(200);
        EXPECT_FALSE(h().eng().scenes.exists("scr_match_photo"));
        expectMusicPlaying("back from the quiz");
    }

    // Nobody answers: the clock runs out 31 s after it started, the bomb goes and the failure sounds.
    void roundEndingByTimeOut() {
        ASSERT_NO_FATAL_FAILURE(startQuiz(140, "images/bg_animal_menu3.png"));
        const size_t mark = h().soundMark();
        at(10000);
        ASSERT_NO_FATAL_FAILURE(tapIgnored(kQuizHome, "home waits for the end of the round"));
        at(34001 + Harness::kFrameMs);
        EXPECT_EQ(quizClock(), "0");
        EXPECT_TRUE(h().shows("images/bomb.png"));
        EXPECT_EQ(countIn(h().sounds(mark), kFailure), 0u);
        at(35001 + 2 * Harness::kFrameMs);
        EXPECT_EQ(countIn(h().sounds(mark), kFailure), 1u);
        EXPECT_FALSE(h().shows("images/bomb.png"));
        EXPECT_FALSE(h().shows("images/rocket.png"));
        EXPECT_EQ(quizScore(), "0");
        EXPECT_EQ(countIn(h().sounds(mark), kGood) + countIn(h().sounds(mark), kBad), 0u);
        ASSERT_NO_FATAL_FAILURE(homeFromTheQuiz());
    }

    // Three wrong answers take the three lives.
    void roundEndingByLives() {
        ASSERT_NO_FATAL_FAILURE(startQuiz(280, "images/bg_fruit.png"));
        const size_t mark = h().soundMark();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NO_FATAL_FAILURE(answer(false));
            if (i < 2) h().advance(600);
        }
        EXPECT_EQ(quizScore(), "-300");
        tap(kQuizHome);  // within the half second before the round ends
        EXPECT_EQ(h().scene(), "scr_match_photo") << "home waits for the end of the round";
        h().advance(600);
        EXPECT_EQ(h().scene(), "scr_match_photo");
        EXPECT_EQ(countIn(h().sounds(mark), kBad), 3u);
        EXPECT_EQ(countIn(h().sounds(mark), kGood), 0u);
        const std::string stopped = quizClock();
        h().advance(2000);
        EXPECT_EQ(quizClock(), stopped) << "the clock has stopped";
        EXPECT_TRUE(h().shows("images/bomb.png")) << "an end by answer leaves the bomb";
        EXPECT_FALSE(h().shows("images/rocket.png"));
        ASSERT_NO_FATAL_FAILURE(homeFromTheQuiz());
    }

    // The food picture is off to the right: drag the pictures left until it is centred, tap it, and
    // answer all ten questions right, which launches the rocket at 1000 points.
    void roundEndingByTenRightAnswers() {
        h().drag(140, kHubPictureY, -140, kHubPictureY, 300);
        h().advance(250);
        auto* food = h().findPicture("menu_images/3.png");
        ASSERT_NE(food, nullptr);
        ASSERT_NEAR(food->x, 160, 0.01) << "the food picture glides to the middle";
        EXPECT_EQ(h().scene(), "scr_voc_olympic") << "a drag is not a tap";
        ASSERT_NO_FATAL_FAILURE(startQuiz(160, "images/bg_food.png"));
        const size_t mark = h().soundMark();
        for (int i = 1; i <= 10; ++i) {
            ASSERT_NO_FATAL_FAILURE(answer(true));
            EXPECT_EQ(quizScore(), std::to_string(100 * i));
            h().advance(600);
            if (i == 5) {
                ASSERT_NO_FATAL_FAILURE(tapIgnored(kQuizHome, "home waits for the end of the round"));
            }
        }
        EXPECT_EQ(quizScore(), "1000");
        EXPECT_EQ(countIn(h().sounds(mark), kGood), 10u);
        EXPECT_EQ(countIn(h().sounds(mark), kBad), 0u);
        EXPECT_TRUE(h().shows("images/rocket.png")) << "the rocket flies";
        ASSERT_NO_FATAL_FAILURE(homeFromTheQuiz());
    }

    // Every later visit to the hub: the player is known, nothing registers again, the standing is asked.
    void laterHubVisit() {
        ASSERT_NO_FATAL_FAILURE(openHub());
        EXPECT_EQ(wire_->requestsTo("player_insert.php?flag=1").size(), 1u) << "registered once only";
        EXPECT_EQ(probe_->rankOf(id_), kNewPlayerRank) << "quiz scores do not reach the ranking";
    }

    // ---- 4. The profile ---------------------------------------------------------------------------------

    TextField* field(float y) {
        TextField* found = nullptr;
        h().eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (auto* f = dynamic_cast<TextField*>(&o); f && f->y == y) found = f;
        });
        return found;
    }
    // The row of this player in the service's list (the only one with the level table's score); an
    // empty object when there is none.
    json myRow() {
        for (const json& row : probe_->rankingList())
            if (row.is_object() && row.value("total_score", 0LL) == kLevelTableScore) return row;
        return json::object();
    }
    std::vector<StubRequest> profileUpdates() { return wire_->requestsTo("player_insert.php?flag=2"); }

    void openProfile() {
        ASSERT_NO_FATAL_FAILURE(tapTo(kMenuPlayer, "scr_playerinfo"));
        ASSERT_NE(field(180), nullptr);
        ASSERT_NE(field(280), nullptr);
        EXPECT_EQ(field(180)->text(), "Wordlark") << "the connected record fills the form";
        EXPECT_EQ(field(280)->text(), "") << "age 0 shows as an empty field";
    }

    void typeNameAgeAndChooseTheGirl(const std::string& shownBefore = "Wordlark") {
        tap(kNameField);
        EXPECT_TRUE(h().consoleHas("name field editing began: \"" + shownBefore + "\""));
        h().key("SelectAll");
        h().text("Lily");
        EXPECT_EQ(field(180)->text(), "Lily");
        tap(kAgeField);
        EXPECT_FALSE(field(180)->focused());
        h().text("6");
        EXPECT_EQ(field(280)->text(), "6");
        tap(kGirlRadio);
    }

    // Save acts on the press: the record is on disk before the finger lifts; the service then lists the
    // new values.
    void save(int withphoto) {
        const size_t updates = profileUpdates().size();
        fs::remove(doc("playerinfo.json"));
        h().press(kProfileSave.x, kProfileSave.y);
        ASSERT_TRUE(fs::exists(doc("playerinfo.json"))) << "saved on the press";
        const json record = storedRecord();
        EXPECT_EQ(record.value("playername", ""), "Lily");
        EXPECT_EQ(record.value("age", -1), 6);
        EXPECT_EQ(record.value("gender", ""), "F");
        EXPECT_EQ(record.value("connected", false), true);
        EXPECT_EQ(record.value("mysql_player_id", 0LL), id_);
        h().release(kProfileSave.x, kProfileSave.y);
        ASSERT_TRUE(
            pumpUntil([&] { return profileUpdates().size() > updates && h().eng().http.inFlight() == 0; }));
        const auto sent = profileUpdates();
        ASSERT_EQ(sent.size(), updates + 1) << "one profile update per Save";
        const std::string& target = sent.back().target;
        EXPECT_EQ(WireTap::queryValue(target, "playername"), percentEncode(base64Encode("Lily")));
        EXPECT_EQ(WireTap::queryValue(target, "age"), "6");
        EXPECT_EQ(WireTap::queryValue(target, "gender"), "F");
        EXPECT_EQ(WireTap::queryValue(target, "id"), std::to_string(id_));
        EXPECT_EQ(WireTap::queryValue(target, "withphoto"), std::to_string(withphoto));
        EXPECT_EQ(sent.back().header(kPlayerKeyHeader).value_or(""), key_);

        const json row = myRow();
        EXPECT_EQ(row.value("playername", ""), "Lily") << "the service lists the new name";
        EXPECT_EQ(row.value("age", -1), 6);
        EXPECT_EQ(row.value("gender", ""), "F");
        EXPECT_EQ(row.value("country", ""), "US");
        EXPECT_EQ(probe_->rankOf(id_), kNewPlayerRank);
    }

    // The camera acts on the press; the photo is stored as <id>.jpg, uploaded under the player's key and
    // announced with the photo flag; the service hands it out to that key only.
    void takePhoto() {
        h().camera().nextPicture = camera_.path() + "/snapshot.jpg";
        const size_t starts = h().consoleCount("Start Camera Capture");
        const std::string photo = std::to_string(id_) + ".jpg";
        h().press(kCamera.x, kCamera.y);
        EXPECT_EQ(h().camera().captures, 1) << "the camera opened on the press";
        ASSERT_TRUE(fs::exists(doc(photo))) << "the photo is stored at once";
        h().release(kCamera.x, kCamera.y);
        EXPECT_EQ(h().consoleCount("Start Camera Capture"), starts + 2) << "one line per touch event";
        ASSERT_TRUE(
            pumpUntil([&] { return h().consoleHas("upload complete!") && h().eng().http.inFlight() == 0; }));

        const std::string bytes = readFile(doc(photo));
        ASSERT_GT(bytes.size(), 4u);
        EXPECT_EQ(bytes.substr(0, 2), "\xFF\xD8") << "a JPEG file";
        EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xFF\xD9");
        EXPECT_TRUE(shownPictureEndingIn("/" + photo)) << "the photo shows on the profile";

        const auto uploads = wire_->requestsTo("playerimage.php");
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].method, "POST");
        EXPECT_EQ(uploads[0].header(kPlayerKeyHeader).value_or(""), key_);
        EXPECT_EQ(uploads[0].body,
                  "image_file=" + percentEncode(base64Encode(bytes)) + "&image_filename=" + photo);
        const auto updates = profileUpdates();
        ASSERT_FALSE(updates.empty());
        EXPECT_EQ(WireTap::queryValue(updates.back().target, "withphoto"), "1")
            << "the update after the photo";

        const ServiceAnswer mine = probe_->get(photo, key_);
        EXPECT_EQ(mine.status, 200);
        EXPECT_TRUE(mine.body == bytes) << "the service keeps the photo as it was taken";
        EXPECT_EQ(probe_->get(photo).status, 403) << "without the key";
        EXPECT_EQ(probe_->get(photo, otherKey(0)).status, 403) << "with another child's key";
    }

    bool shownPictureEndingIn(const std::string& suffix) {
        bool found = false;
        h().eng().stage.root->forEach([&](engine::DisplayObject& o) {
            auto* img = dynamic_cast<engine::Image*>(&o);
            if (img && o.effectivelyVisible() && img->picture().size() >= suffix.size() &&
                img->picture().compare(img->picture().size() - suffix.size(), suffix.size(), suffix) == 0)
                found = true;
        });
        return found;
    }

    void homeFromTheProfile() {
        const int creations = menuCreations();
        ASSERT_NO_FATAL_FAILURE(tapTo(kProfileHome, "scene_play"));
        EXPECT_EQ(menuCreations(), creations + 1) << "the profile discarded the menu; it is made anew";
        EXPECT_EQ(h().app().myapp.playerinfo[0].value("playername", ""), "Lily")
            << "the new menu read the saved record";
        expectMusicPlaying("at the end of the visit");
    }

    // What went over the wire in the whole visit: the key on every request that names the player, none
    // on the two that do not, and nothing the service failed to answer.
    void checkTheWire() {
        const auto all = wire_->requests();
        EXPECT_EQ(wire_->unanswered(), 0);
        size_t named = 0;
        for (const auto& r : all) {
            const bool anonymous =
                r.target.rfind("/player_rank.php", 0) == 0 || r.target.rfind("/ranking_all.php", 0) == 0;
            if (anonymous) {
                EXPECT_FALSE(r.header(kPlayerKeyHeader).has_value()) << r.target;
            } else {
                ++named;
                EXPECT_EQ(r.header(kPlayerKeyHeader).value_or(""), key_) << r.target;
            }
        }
        // One registration, three score submissions (one per hub visit), two profile updates by Save and
        // one after the photo, and one upload.
        EXPECT_EQ(wire_->requestsTo("player_insert.php?flag=1").size(), 1u);
        EXPECT_EQ(wire_->requestsTo("player_insert.php?flag=3").size(), 3u);
        EXPECT_EQ(wire_->requestsTo("player_rank.php").size(), 3u);
        EXPECT_EQ(wire_->requestsTo("ranking_all.php").size(), 3u);
        EXPECT_EQ(profileUpdates().size(), 3u);
        EXPECT_EQ(named, 1u + 3u + 3u + 1u);
        EXPECT_EQ(all.size(), named + 6u);
        for (const auto& line : h().console())
            EXPECT_EQ(line.find(key_), std::string::npos) << "the key never reaches the console";
    }

    // Taps the object named `name` (the grown-ups' button, the consent step's answers).
    void tapNamed(const std::string& name) {
        engine::DisplayObject* found = nullptr;
        h().eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (!found && o.name == name && o.effectivelyVisible()) found = &o;
        });
        ASSERT_NE(found, nullptr) << name;
        const engine::Vec2 c = h().centre(*found);
        h().tap(c.x, c.y);
    }
    // The hub's grown-ups button, the check answered as a grown-up would, and one of the step's answers.
    void answerTheConsentStep(const char* answer) {
        ASSERT_NO_FATAL_FAILURE(tapNamed("grown-ups"));
        ASSERT_NO_FATAL_FAILURE(passParentalGate(h()));
        ASSERT_NO_FATAL_FAILURE(tapNamed(answer));
    }
    int boardRowsNamed(const std::string& name) {
        int n = 0;
        for (const json& row : probe_->rankingList()) n += row.value("playername", "") == name;
        return n;
    }

    std::unique_ptr<RankdService> service_;
    std::unique_ptr<ServiceProbe> probe_;
    std::unique_ptr<WireTap> wire_;
    TempDir camera_;
    std::vector<std::string> events_;  // outlives the harness, whose scenes report to it when destroyed
    std::unique_ptr<Harness> h_;
    engine::Scene* menu_ = nullptr;
    long long id_ = 0;
    std::string key_;
    json me_;
    double quizStart_ = 0;
};

TEST_F(ChildsVisit, CardsInEveryGridThreeQuizRoundsTheRankingAndAProfileWithAPhoto) {
    // 1. The app starts on the main menu with its music.
    ASSERT_NO_FATAL_FAILURE(startUp());

    // 2. A card in each grid; the cat is spelled, which moves on to the cow.
    ASSERT_NO_FATAL_FAILURE(visitGrid(kAnimalsVisit, &kSpellTheCat));
    ASSERT_NO_FATAL_FAILURE(visitGrid(kFruitVisit));
    ASSERT_NO_FATAL_FAILURE(visitGrid(kFoodVisit));

    // 3. The hub registers the new player and shows the service's board; three quiz rounds follow,
    //    each started from the hub.
    ASSERT_NO_FATAL_FAILURE(firstHubVisit());
    ASSERT_NO_FATAL_FAILURE(pageTheBoardDownAndBack());
    ASSERT_NO_FATAL_FAILURE(roundEndingByTimeOut());
    ASSERT_NO_FATAL_FAILURE(laterHubVisit());
    ASSERT_NO_FATAL_FAILURE(roundEndingByLives());
    ASSERT_NO_FATAL_FAILURE(laterHubVisit());
    ASSERT_NO_FATAL_FAILURE(roundEndingByTenRightAnswers());

    // 4. The profile: a new name, age and gender, then a photo, then Save once more.
    ASSERT_NO_FATAL_FAILURE(openProfile());
    ASSERT_NO_FATAL_FAILURE(typeNameAgeAndChooseTheGirl());
    ASSERT_NO_FATAL_FAILURE(save(0));
    ASSERT_NO_FATAL_FAILURE(takePhoto());
    ASSERT_NO_FATAL_FAILURE(save(1));
    ASSERT_NO_FATAL_FAILURE(homeFromTheProfile());

    ASSERT_NO_FATAL_FAILURE(checkTheWire());
}

// The service is down while the child types her profile and plays; it comes back, and the hub registers
// her once, with what she typed, and shows her on the board with the fresh rank.
TEST_F(ChildsVisit, AProfileTypedOfflineIsRegisteredOnceTheServiceIsBack) {
    HeldLine line(service_->baseUrl());
    ASSERT_TRUE(line.ok());
    line.setDown(true);
    ASSERT_NO_FATAL_FAILURE(freshInstallOn(line.baseUrl()));
    ASSERT_NO_FATAL_FAILURE(startUp());

    // The profile, typed and saved with no service to hear it.
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuPlayer, "scr_playerinfo"));
    ASSERT_NE(field(180), nullptr);
    EXPECT_EQ(field(180)->text(), "") << "a new player";
    ASSERT_NO_FATAL_FAILURE(typeNameAgeAndChooseTheGirl(""));
    tap(kProfileSave);
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0; }));
    EXPECT_TRUE(h().consoleHas("Network error!"));
    json record = storedRecord();
    EXPECT_EQ(record.value("playername", ""), "Lily");
    EXPECT_EQ(record.value("age", -1), 6);
    EXPECT_EQ(record.value("gender", ""), "F");
    EXPECT_EQ(record.value("mysql_player_id", 0LL), 0) << "no id yet (the shipped record's 0)";
    ASSERT_NO_FATAL_FAILURE(tapTo(kProfileHome, "scene_play"));
    // The form shows them again.
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuPlayer, "scr_playerinfo"));
    EXPECT_EQ(field(180)->text(), "Lily");
    EXPECT_EQ(field(280)->text(), "6");
    ASSERT_NO_FATAL_FAILURE(tapTo(kProfileHome, "scene_play"));

    // The hub, still offline: the cached board; then a round.
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0; }));
    EXPECT_NE(h().findText("Mia"), nullptr) << "the cached list's first name";
    EXPECT_EQ(statusText(W - 44), "-");
    ASSERT_NO_FATAL_FAILURE(roundEndingByLives());
    EXPECT_EQ(storedRecord().value("playername", ""), "Lily");
    EXPECT_TRUE(probe_->rankingList().size() == static_cast<size_t>(kPlayersOnBoard - 1))
        << "nothing reached the service";

    // The service is back.
    line.setDown(false);
    const size_t triedOffline = line.requestsTo("player_insert.php?flag=1").size();
    EXPECT_EQ(triedOffline, 2u) << "the Save and the first hub visit each tried once";
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
    ASSERT_TRUE(pumpUntil([&] {
        return h().consoleHas("total player:" + std::to_string(kPlayersOnBoard)) &&
               h().eng().http.inFlight() == 0;
    }));
    const auto registrations = line.requestsTo("player_insert.php?flag=1");
    ASSERT_EQ(registrations.size(), triedOffline + 1) << "one registration";
    const std::string& sent = registrations.back().target;
    EXPECT_EQ(WireTap::queryValue(sent, "playername"), percentEncode(base64Encode("Lily")));
    EXPECT_EQ(WireTap::queryValue(sent, "age"), "6");
    EXPECT_EQ(WireTap::queryValue(sent, "gender"), "F");
    record = storedRecord();
    id_ = record.value("mysql_player_id", 0LL);
    ASSERT_GT(id_, 0);
    EXPECT_EQ(record.value("playername", ""), "Lily");
    EXPECT_EQ(record.value("age", -1), 6);

    // The standing came after the score: the fresh rank on the bar, and Lily on the board's second page.
    EXPECT_EQ(statusText(W - 44), kNewPlayerRank);
    EXPECT_EQ(probe_->rankOf(id_), kNewPlayerRank);
    h().drag(160, 250, 160, 150, 100);
    EXPECT_EQ(boardRanks(), rangeOf(11, kPlayersOnBoard));
    EXPECT_NE(h().findText("Lily"), nullptr);
    EXPECT_NE(h().findText(std::to_string(kLevelTableScore)), nullptr);
    int lilies = 0, devices = 0;
    for (const json& row : probe_->rankingList()) {
        lilies += row.value("playername", "") == "Lily";
        devices += row.value("playername", "") == "Wordlark";
    }
    EXPECT_EQ(lilies, 1);
    EXPECT_EQ(devices, 0) << "the device's name never reached the service";
}

// A new device, as it comes: the child types a profile, opens the hub and plays, and nothing about her
// reaches the service. A grown-up agrees on the hub, and exactly one registration goes with what she
// typed; the grown-up takes it back, and the service keeps no trace of her and the app no key.
TEST_F(ChildsVisit, NothingLeavesTheDeviceUntilAGrownUpAgreesAndTakingItBackLeavesNoTrace) {
    ASSERT_NO_FATAL_FAILURE(freshInstallOn(wire_->baseUrl(), ""));
    ASSERT_NO_FATAL_FAILURE(startUp());
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuPlayer, "scr_playerinfo"));
    ASSERT_NO_FATAL_FAILURE(typeNameAgeAndChooseTheGirl(""));
    tap(kProfileSave);
    ASSERT_NO_FATAL_FAILURE(tapTo(kProfileHome, "scene_play"));
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0 && !wire_->requests().empty(); }));
    EXPECT_NE(h().findText("on this device"), nullptr);
    ASSERT_NO_FATAL_FAILURE(roundEndingByLives());
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0; }));
    for (const auto& r : wire_->requests())
        EXPECT_EQ(r.target.rfind("/ranking_all.php?", 0), 0u) << "only the list is read: " << r.target;
    EXPECT_EQ(probe_->rankingList().size(), static_cast<size_t>(kPlayersOnBoard - 1))
        << "no player of this device";
    EXPECT_EQ(boardRowsNamed("Lily") + boardRowsNamed("Wordlark"), 0);
    EXPECT_FALSE(fs::exists(doc(kPlayerKeyFile)));
    EXPECT_FALSE(storedRecord().contains("consent"));

    // A grown-up agrees: one registration, with the typed values, then the standing.
    ASSERT_NO_FATAL_FAILURE(answerTheConsentStep(kConsentBoardButtonName));
    ASSERT_TRUE(pumpUntil([&] {
        return h().consoleHas("total player:" + std::to_string(kPlayersOnBoard)) &&
               h().eng().http.inFlight() == 0;
    }));
    const auto registrations = wire_->requestsTo("player_insert.php?flag=1");
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(WireTap::queryValue(registrations[0].target, "playername"),
              percentEncode(base64Encode("Lily")));
    EXPECT_EQ(WireTap::queryValue(registrations[0].target, "age"), "6");
    EXPECT_EQ(WireTap::queryValue(registrations[0].target, "gender"), "F");
    id_ = storedRecord().value("mysql_player_id", 0LL);
    ASSERT_GT(id_, 0);
    EXPECT_EQ(storedRecord().value("consent", ""), "board");
    EXPECT_EQ(boardRowsNamed("Lily"), 1);
    EXPECT_EQ(statusText(W - 44), kNewPlayerRank);

    // The grown-up takes it back.
    ASSERT_NO_FATAL_FAILURE(answerTheConsentStep(kConsentDeviceButtonName));
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0; }));
    ASSERT_EQ(wire_->requestsTo("player_delete.php").size(), 1u);
    EXPECT_EQ(storedRecord().value("consent", ""), "device");
    if (h().consoleHas("player deletion refused: the service answered 404: \"not found\"") ||
        h().consoleHasPrefix("player deletion refused: the service answered 404"))
        GTEST_SKIP() << "this wordlark-rankd has no player_delete.php yet";
    EXPECT_TRUE(h().consoleHas("the player was deleted from the ranking service"));
    EXPECT_EQ(boardRowsNamed("Lily"), 0);
    EXPECT_EQ(probe_->rankingList().size(), static_cast<size_t>(kPlayersOnBoard - 1));
    EXPECT_NE(probe_->rankOf(id_), kNewPlayerRank);
    EXPECT_FALSE(fs::exists(doc(kPlayerKeyFile)));
    EXPECT_FALSE(storedRecord().contains("mysql_player_id"));
    EXPECT_EQ(storedRecord().value("playername", ""), "Lily") << "the child's data stays on the device";
    // Later visits send nothing about her again.
    const size_t sent = wire_->requests().size();
    ASSERT_NO_FATAL_FAILURE(roundEndingByLives());
    ASSERT_NO_FATAL_FAILURE(tapTo(kMenuHub, "scr_voc_olympic"));
    ASSERT_TRUE(pumpUntil([&] { return h().eng().http.inFlight() == 0; }));
    const auto all = wire_->requests();
    for (size_t i = sent; i < all.size(); ++i) EXPECT_EQ(all[i].target.rfind("/ranking_all.php?", 0), 0u);
}

}  // namespace
}  // namespace wordlark::testing
