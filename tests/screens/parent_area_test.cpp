// The parent area and the children of one device, through the whole app: the grown-ups' corner of the
// menu, progress read from a learning record, settings that survive a restart and take effect, a child's
// data exported and deleted, and two children whose files stay apart. Screenshots of the parent area and
// the children picker on a phone, a tablet and the desktop, in the three languages, land in
// build-asan/parent-shots/.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/category.h"
#include "app/child_data.h"
#include "app/player_session.h"
#include "controls/toggle.h"
#include "engine/display/shape.h"
#include "learning/progress.h"
#include "net/encoding.h"
#include "net/player_key.h"
#include "support/files.h"
#include "support/harness.h"
#include "support/parental_gate_support.h"

namespace wordlark::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A learning record's read side filled from a table: the edge between the record and the parent area.
class TableProgress : public learning::ProgressReader {
public:
    // A test fills these three lists by hand and the overrides below return copies of them, so a
    // reader can change its copy without touching the table.
    std::vector<learning::WordProgress> all;
    std::vector<learning::DayActivity> days;
    std::vector<learning::WordProgress> practice;
    std::vector<learning::WordProgress> words() const override { return all; }
    std::vector<learning::DayActivity> lastDays(int n, std::int64_t) const override {
        auto out = days;
        // Keeps the newest n entries, which relies on `days` running from oldest to newest: with
        // 30 days and n = 7 the first 23 are erased. A shorter list comes back whole, and the size
        // check also keeps `end() - n` inside the vector.
        if (out.size() > static_cast<std::size_t>(n)) out.erase(out.begin(), out.end() - n);
        return out;
    }
    std::vector<learning::WordProgress> needsPractice(std::size_t most) const override {
        auto out = practice;
        // Cuts from the back, so the words listed first in `practice` are the ones that survive a
        // small `most`.
        if (out.size() > most) out.resize(most);
        return out;
    }
};

// `wrong` defaults to 0, so a sample word that is neither learned nor given a count looks like one
// met without a mistake.
learning::WordProgress word(const char* category, const char* w, bool learned, int wrong = 0) {
    learning::WordProgress p;
    p.id = {category, w};
    p.learned = learned;
    p.wrong = wrong;
    return p;
}

// The numbers here decide what the progress test expects: animals has two learned words of three,
// fruit one of one, food one of two. Change them and the "2 / n" style strings in that test have
// to follow.
TableProgress sampleProgress() {
    TableProgress t;
    t.all = {word("animals", "dog", true), word("animals", "cat", true),   word("animals", "cow", false, 3),
             word("fruit", "apple", true), word("food", "rice", false, 2), word("food", "bread", true)};
    for (int d = 1; d <= 30; ++d) {
        char day[16];
        std::snprintf(day, sizeof day, "2027-01-%02d", d);
        // Both counts are zero on some days, so the charts have gaps to leave out. The first is 3
        // on multiples of seven and d % 3 otherwise, which gives nine empty days. The second is 0
        // on multiples of five, six days, and peaks at 4 + 8 = 12 on days 8, 17 and 26.
        t.days.push_back({day, d % 7 == 0 ? 3 : d % 3, d % 5 == 0 ? 0 : 4 + d % 9});
    }
    // "grapes" appears here but not in `all`, so the practice list on the screen can only have
    // come from needsPractice().
    t.practice = {word("animals", "cow", false, 3), word("food", "rice", false, 2),
                  word("fruit", "grapes", false, 1)};
    return t;
}

// The menu's corners, as the menu places them.
struct Spot {
    float x, y;
};
// These spots are worked out from the content size, so they hold on every screen shape the harness
// is given. They are plain positions and do not check that anything is there.
Spot grownUps(Harness& h) { return {22, h.app().H() - 22}; }
Spot childFace(Harness& h) { return {h.app().W() - 60, h.app().H() / 2 + 58}; }
Spot soundToggle(Harness& h) { return {h.app().W() - 60, h.app().H() - 40}; }

// The centre of the first visible object named `name` (a text button's rectangle, a face).
std::optional<engine::Vec2> named(Harness& h, const std::string& name, int number = -1) {
    std::optional<engine::Vec2> at;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        // `at` is tested first because the walk goes on after a hit: the first match wins and
        // later ones are skipped. Objects without a touch handler are passed over, so a label
        // sharing a button's name is not taken for it. A negative `number` accepts any number.
        if (at || o.name != name || !o.onTouch || !o.effectivelyVisible()) return;
        if (number >= 0 && o.number != number) return;
        at = h.centre(o);
    });
    return at;
}

// Returns false without tapping when nothing matches, so callers can assert on it or, as the
// add-child loop does, use it to find out that a button is gone.
bool tapNamed(Harness& h, const std::string& name, int number = -1) {
    auto at = named(h, name, number);
    if (!at) return false;
    h.tap(at->x, at->y);
    return true;
}

bool showsText(Harness& h, const std::string& text) { return h.findText(text) != nullptr; }

// Matches on the object's name rather than its words, which lets a test find a text first and then
// compare what it says. Unlike named() it asks for neither a touch handler nor visibility.
engine::Text* namedText(Harness& h, const std::string& name) {
    for (auto* t : h.allTexts())
        if (t->name == name) return t;
    return nullptr;
}

// One device: a documents folder that outlives each run of the app.
class Device {
public:
    explicit Device(HarnessOptions options = {}) : options_(std::move(options)) {
        // Replaces whatever documents folder the caller's options named, so each Device works in
        // its own temporary folder and tests cannot see each other's files.
        options_.documentsDir = dir_.path() + "/documents";
        start();
    }
    void start() {
        // The old app has to be gone before the new one opens the same files. Assigning the new
        // harness directly would build it while the old one was still alive.
        h_.reset();
        h_ = std::make_unique<Harness>(options_);
        // The source is set again for each new app. It looks at `progress_` when it is called, so
        // a test may fill the record after the app has started, as long as it does so before
        // opening the screen that reads it. The lambda holds `this`, so a Device must not be
        // moved.
        h_->app().progressSource = [this]() -> const learning::ProgressReader* {
            return progress_ ? &*progress_ : nullptr;
        };
        EXPECT_TRUE(h_->waitForScene("scene_play"));
        h_->advance(200);
    }
    void restart() { start(); }
    // The reference is good until the next start(), which destroys the harness behind it. After a
    // restart a test must call h() again instead of using one it kept.
    Harness& h() { return *h_; }
    App& app() { return h_->app(); }
    // The folder above the children's own folders: h().documents() points at the current child's
    // folder, such as child-2 in here, while the export file is written straight into this one.
    std::string root() const { return dir_.path() + "/documents"; }
    // Declared ahead of the harness, so it is destroyed after it and the pointer handed out by
    // progressSource stays valid while the app shuts down.
    std::optional<TableProgress> progress_;

    // Through the menu's corner and the grown-ups' check into the parent area, on `tab`.
    void openParentArea(const char* tab = nullptr) {
        // Must be called from the menu, since the tap is aimed at the menu's corner. A failed
        // ASSERT leaves this function but not the test that called it.
        auto& h = *h_;
        ASSERT_EQ(h.scene(), "scene_play");
        h.tap(grownUps(h).x, grownUps(h).y);
        passParentalGate(h);
        ASSERT_TRUE(h.waitForScene("scr_parent"));
        if (tab) {
            // The order has to match the numbers in the buttons' names: "data" is the third entry,
            // so it taps "tab:2". A name that is not in the list taps nothing and the area stays
            // on the tab it opened with.
            const char* tabs[] = {"progress", "settings", "data", "children"};
            for (int i = 0; i < 4; ++i)
                if (std::string(tab) == tabs[i]) {
                    ASSERT_TRUE(tapNamed(h, "tab:" + std::to_string(i)));
                }
        }
        h.frames(2);
    }
    void home() {
        ASSERT_TRUE(h_->tapPicture("button/btn_home.png"));
        ASSERT_TRUE(h_->waitForScene("scene_play"));
        h_->advance(200);
    }
    // A second child, added in the parent area; the app goes on with them.
    void addChild() {
        // Needs the menu on entry and leaves the app on the menu, so it can be followed directly
        // by another openParentArea().
        openParentArea("children");
        ASSERT_TRUE(tapNamed(*h_, "add-child"));
        home();
    }
    // The child's own player record, as the profile screen's Save would leave it.
    void nameChild(const std::string& name) {
        // Changes the record in memory through a reference and then saves the same record, so the
        // running app and a later restart agree on the name. It writes for whichever child is
        // current, so call it after addChild() to name the new one.
        auto& info = app().myapp.playerinfo;
        info[0]["connected"] = true;
        info[0]["playername"] = name;
        app().util.savedata("playerinfo.json", engine::Folder::Documents, info);
    }

private:
    // Members are destroyed in reverse order, so the harness goes first, while the temporary
    // folder it writes to still exists.
    TempDir dir_;
    HarnessOptions options_;
    std::unique_ptr<Harness> h_;
};

// ---- The way in -------------------------------------------------------------------------------------

TEST(ParentArea, TheMenuCornerLeadsThroughTheCheckAndHomeRebuildsTheMenu) {
    Device d;
    auto& h = d.h();
    // The padlock lies clear of every button a child taps on the menu.
    auto lock = named(h, "grownups");
    ASSERT_TRUE(lock);
    // The bounds fit the spot grownUps() taps: 22 is left of 40, and H - 22 is below H - 40.
    EXPECT_LT(lock->x, 40);
    EXPECT_GT(lock->y, h.app().H() - 40);
    d.openParentArea();
    EXPECT_TRUE(showsText(h, "For grown-ups"));
    d.home();
    // Leaving the parent area must also destroy its scene and the check's, so the menu is the one
    // scene left.
    EXPECT_EQ(h.eng().scenes.existing(), std::vector<std::string>{"scene_play"});
}

// ---- Progress ---------------------------------------------------------------------------------------

TEST(ParentArea, ProgressShowsWhatTheRecordHoldsForEachCategoryDayAndWord) {
    Device d;
    d.progress_ = sampleProgress();
    d.openParentArea();
    auto& h = d.h();
    // The totals are taken from the app's own lists, so adding a word to a category does not break
    // the test. The learned counts are the fixed ones from sampleProgress().
    const int animals = listLength(d.app().values.animals_list), fruit = listLength(d.app().myapp.fruit_list),
              food = listLength(d.app().myapp.food_list);
    ASSERT_GT(animals, 0);
    struct Row {
        const char* category;
        std::string shown;
    } rows[] = {{"animals", "2 / " + std::to_string(animals)},
                {"fruit", "1 / " + std::to_string(fruit)},
                {"food", "1 / " + std::to_string(food)}};
    for (const auto& r : rows) {
        auto* t = namedText(h, std::string("learned:") + r.category);
        ASSERT_NE(t, nullptr) << r.category;
        EXPECT_EQ(t->text(), r.shown) << r.category;
    }
    // Bars as tall as their day's value over the largest, one per day with anything in it.
    for (const auto& [chartName, valueOf] :
         std::vector<std::pair<std::string, std::function<int(const learning::DayActivity&)>>>{
             {"chart:words", [](const learning::DayActivity& a) { return a.wordsLearned; }},
             {"chart:minutes", [](const learning::DayActivity& a) { return a.minutesPlayed; }}}) {
        SCOPED_TRACE(chartName);
        engine::Group* chart = nullptr;
        // The isGroup() test comes before the cast, because static_cast does not check the type
        // itself.
        h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (o.name == chartName && o.isGroup()) chart = static_cast<engine::Group*>(&o);
        });
        ASSERT_NE(chart, nullptr);
        int largest = 0, nonZero = 0;
        for (const auto& day : d.progress_->days) {
            largest = std::max(largest, valueOf(day));
            // Adds one for each day with a value above zero. A zero day must get no bar at all, so
            // this is the exact number of bars expected.
            nonZero += valueOf(day) > 0;
        }
        std::vector<const engine::RectShape*> bars;
        float tallest = 0;
        chart->forEach([&](engine::DisplayObject& o) {
            if (o.name != "bar") return;
            bars.push_back(static_cast<const engine::RectShape*>(&o));
            // The tallest bar stands for the largest value, which lets heights be compared as
            // shares instead of pixels: a day with 1 where the largest is 3 must be a third as
            // tall, within 0.01.
            tallest = std::max(tallest, o.height);
        });
        ASSERT_EQ(bars.size(), static_cast<std::size_t>(nonZero));
        for (const auto* b : bars) {
            // A bar's number is its index in `days`, which ties it to its day even though the
            // empty days have left gaps in the row of bars.
            const int v = valueOf(d.progress_->days[static_cast<std::size_t>(b->number)]);
            EXPECT_NEAR(b->height / tallest, static_cast<float>(v) / static_cast<float>(largest), 0.01f)
                << b->number;
        }
        EXPECT_TRUE(showsText(h, std::to_string(largest)));
        // The whole chart stays on a 320-wide screen.
        EXPECT_LE(chart->x + h.app().W() - 20, h.app().W());
    }
    // The words that need practice, each with its picture from its own category.
    for (const char* p : {"images/animals/cow.png", "images/food/rice.png", "images/fruit/grapes.png"})
        EXPECT_TRUE(h.shows(p)) << p;
    for (const char* w : {"cow", "rice", "grapes"}) EXPECT_TRUE(showsText(h, w)) << w;
}

TEST(ParentArea, WithoutALearningRecordProgressSaysThereIsNothingYet) {
    Device d;
    d.openParentArea();
    EXPECT_TRUE(showsText(d.h(), "Nothing recorded yet"));
    auto* t = namedText(d.h(), "learned:animals");
    ASSERT_NE(t, nullptr);
    // Looks at the first four characters only, so the length of the animals list does not matter.
    EXPECT_EQ(t->text().substr(0, 4), "0 / ");
}

// ---- Settings ---------------------------------------------------------------------------------------

// The choices of the settings tab, by name and index, as a grown-up taps them.
void choose(Harness& h, const std::string& setting, int index) {
    // Buttons are named by setting and position, so choose(h, "clock", 1) taps "clock:1". The
    // settings tab must already be open.
    ASSERT_TRUE(tapNamed(h, setting + ":" + std::to_string(index))) << setting;
    h.frames(1);
}

TEST(ParentArea, SettingsSurviveARestartAndTakeEffect) {
    Device d;
    // Belongs to the first run of the app, so it is not used after the restart; the later checks
    // ask the new harness for its adverts.
    auto& ads = d.h().ads();
    EXPECT_FALSE(ads.appId.empty()) << "adverts start by default";
    d.openParentArea("settings");
    // Index 1 turns music, speak and adverts off and sets the clock to 60 seconds; language 3 is
    // Simplified Chinese. Each differs from the default, so a setting that was not saved would
    // show up after the restart.
    choose(d.h(), "music", 1);
    choose(d.h(), "speak", 1);
    choose(d.h(), "clock", 1);
    choose(d.h(), "adverts", 1);
    choose(d.h(), "language", 3);
    // At once: the banner is taken down and the parent area speaks Simplified Chinese.
    EXPECT_EQ(d.h().ads().hidden, std::vector<std::string>{"banner"});
    EXPECT_EQ(d.app().lang(), "zh-Hans");
    EXPECT_TRUE(showsText(d.h(), "家长专区"));

    d.restart();
    auto& h = d.h();
    // A copy of what the new run read from disk, since nothing of the first run's memory is left.
    const ChildSettings kept = d.app().childSettings();
    EXPECT_FALSE(kept.music);
    EXPECT_FALSE(kept.speakQuizWords);
    EXPECT_EQ(kept.quizClockSeconds, 60);
    EXPECT_FALSE(kept.adverts);
    EXPECT_EQ(kept.language, "zh-Hans");
    EXPECT_EQ(d.app().lang(), "zh-Hans");
    EXPECT_TRUE(h.shows("button/btn_olympic_zh-Hans.png"));
    // Music off at start: the toggle shows off and channel 1 is silent.
    EXPECT_TRUE(h.shows("images/sound_off.png"));
    EXPECT_TRUE(h.audio().paused(1));
    // No adverts at all: the provider was never started, so nothing was asked for or shown.
    EXPECT_TRUE(h.ads().appId.empty());
    EXPECT_TRUE(h.ads().requests.empty());
    // Twelve trips from the menu to the animals list and back, so an advert tied to changing
    // scenes or to a count of visits has many chances to appear.
    for (int i = 0; i < 12; ++i) {
        h.tap(h.app().W() / 2 - 90, 120);
        h.waitForScene("scr_animals_list");
        ASSERT_TRUE(h.tapPicture("button/btn_home.png"));
        h.waitForScene("scene_play");
    }
    EXPECT_TRUE(h.ads().shown.empty());
    EXPECT_TRUE(h.ads().requests.empty());
}

TEST(ParentArea, ADamagedSettingsFileIsSetAsideAndTheDefaultsApply) {
    Device d;
    // Cut off in the middle of `false`, so the file does not parse as JSON.
    writeFile(d.h().documents() + "/settings.json", "{\"music\": fal");
    d.restart();
    auto& h = d.h();
    EXPECT_EQ(d.app().childSettings(), ChildSettings{});
    EXPECT_TRUE(h.consoleHasPrefix("settings.json of the child is not a JSON object; kept as " +
                                   h.documents() + "/settings.json.damaged-"));
    EXPECT_FALSE(h.audio().paused(1));
}

TEST(ParentArea, TheMenuToggleIsKeptAcrossStarts) {
    Device d;
    auto& h = d.h();
    // The starting state is asserted because the tap only flips it: from "on" it must turn the
    // music off.
    ASSERT_FALSE(h.audio().paused(1));
    h.tap(soundToggle(h).x, soundToggle(h).y);
    ASSERT_TRUE(h.audio().paused(1));
    d.restart();
    EXPECT_TRUE(d.h().shows("images/sound_off.png"));
    EXPECT_TRUE(d.h().audio().paused(1));
    // The second half goes the other way, so that turning the music back on is shown to be saved
    // too, and not just turning it off.
    d.h().tap(soundToggle(d.h()).x, soundToggle(d.h()).y);
    EXPECT_FALSE(d.h().audio().paused(1));
    d.restart();
    EXPECT_TRUE(d.h().shows("images/sound_on.png"));
    EXPECT_FALSE(d.h().audio().paused(1));
}

// The quiz clock as set: 30 s ends the round as it always did, 60 s burns the fuse half as fast and ends
// it a minute in, and no clock never ends it.
TEST(ParentArea, TheQuizClockFollowsTheSetting) {
    struct Case {
        int choice;           // in the clock row: 30 s, 60 s, off
        double bombGoneAtMs;  // after the quiz opened; 0: never
    } cases[] = {{0, 35000}, {1, 65000}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        Device d;
        // The 30 second case leaves the settings alone and so also checks the default; the other
        // two set the clock through the parent area.
        if (c.choice != 0) {
            d.openParentArea("settings");
            choose(d.h(), "clock", c.choice);
            d.home();
        }
        auto& h = d.h();
        h.eng().scenes.gotoScene("scr_match_photo",
                                 {engine::Transition::CrossFade, 250, toParams(*descriptorFor("animals"))});
        const double opened = h.now();
        // Moves to a time counted from the quiz's opening instead of by a step, so earlier waits
        // do not add up to a drift. The times have to be given in rising order.
        auto at = [&](double ms) { h.advance(opened + ms - h.now()); };
        at(4500);
        EXPECT_EQ(h.shows("images/timer_img.png"), c.choice != 2);
        EXPECT_EQ(h.shows("images/bomb.png"), c.choice != 2);
        if (c.bombGoneAtMs > 0) {
            // Looks shortly before and shortly after the end: for 30 s at 33.5 s and 35.2 s, for
            // 60 s at 63.5 s and 65.2 s. Both ends lie five seconds beyond the clock's own length.
            at(c.bombGoneAtMs - 1500);
            EXPECT_TRUE(h.shows("images/bomb.png")) << "still burning";
            at(c.bombGoneAtMs + 200);
            EXPECT_FALSE(h.shows("images/bomb.png")) << "timed out";
        } else {
            at(200000);
            EXPECT_FALSE(h.shows("images/bomb.png"));
            // With the clock off the bomb is not shown in the first place, so its absence proves
            // little; that the failure sound was not played shows that no round timed out.
            const auto played = h.sounds();
            EXPECT_EQ(std::count(played.begin(), played.end(), "music/failure.mp3"), 0) << "no time-out";
        }
    }
}

// ---- The child's data ---------------------------------------------------------------------------------

TEST(ParentArea, ExportHoldsEveryRecordOfTheChildAndNothingOfAnother) {
    Device d;
    d.nameChild("Anna-first");
    d.addChild();
    d.nameChild("Ben-second");
    // Set after the second child was added; the export reads it when the button is tapped.
    d.progress_ = sampleProgress();
    auto& h = d.h();
    const std::string folder = h.documents();
    writeFile(folder + "/" + kPlayerKeyFile, "0123456789abcdef0123456789abcdef");
    // The text has 15 bytes, so a length of 16 takes in the closing zero as well. With that and
    // the leading 0xFF the content is not valid text, and it has to come through the export as
    // base64 without losing a byte.
    writeFile(folder + "/7.jpg", std::string("\xff\xd8\xff photo bytes", 16));
    d.openParentArea("data");
    ASSERT_TRUE(tapNamed(h, "export"));
    const std::string path = d.root() + "/wordlark-export-child-2.json";
    EXPECT_TRUE(h.consoleHas("the child's data is exported to " + path));
    ASSERT_EQ(h.files().offered.size(), 1u);
    EXPECT_EQ(h.files().offered[0].first, path);
    const std::string text = readFile(path);
    // With exceptions switched off a broken export gives a discarded value, which is not an
    // object, so the next line fails as an ordinary assertion.
    const json doc = json::parse(text, nullptr, false);
    ASSERT_TRUE(doc.is_object());
    const json& files = doc["files"];
    // Every file of the child's folder but the key, each as it is on the device.
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name == kPlayerKeyFile) continue;
        ASSERT_TRUE(files.contains(name)) << name;
        const std::string bytes = readFile(e.path().string());
        // A file is exported in one of two forms, parsed under "json" or encoded under "base64",
        // and is compared with the bytes on disk in the form it was given.
        if (files[name].contains("json"))
            EXPECT_EQ(files[name]["json"], json::parse(bytes)) << name;
        else
            EXPECT_EQ(files[name]["base64"], base64Encode(bytes)) << name;
    }
    // The loop above checks whatever the folder happens to hold and would pass on a nearly empty
    // one, so the files that must be there are named here.
    for (const char* f : {"playerinfo.json", "levels.json", "ranking_data.json", "voc.sqlite", "7.jpg"})
        EXPECT_TRUE(files.contains(f)) << f;
    EXPECT_EQ(files["playerinfo.json"]["json"][0]["playername"], "Ben-second");
    EXPECT_EQ(doc["progress"]["words"].size(), d.progress_->all.size());
    EXPECT_EQ(doc["progress"]["last_30_days"].size(), 30u);
    // Searches the raw text instead of single fields, so the other child's name would be found
    // wherever it had slipped in. This is why the two names are so distinctive.
    EXPECT_EQ(text.find("Anna-first"), std::string::npos) << "nothing of the other child";
    EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos) << "the key stays on the device";
}

TEST(ParentArea, DeleteAsksTwiceThenLeavesNoFileOfTheChildAndTheOtherChildPlaysOn) {
    Device d;
    d.nameChild("Anna-first");
    d.addChild();
    d.nameChild("Ben-second");
    auto& h = d.h();
    // Kept as a string because h.documents() gives the other child's folder once this child is
    // deleted.
    const std::string folder = h.documents();
    // The export lies outside the child's folder, so removing that folder would not remove it.
    // Making one first shows that the deletion takes it along.
    ASSERT_TRUE(exportChild(d.app()));
    const std::string exported = d.root() + "/wordlark-export-child-2.json";
    ASSERT_TRUE(fs::exists(exported));
    d.openParentArea("data");
    ASSERT_TRUE(tapNamed(h, "delete-here"));
    EXPECT_TRUE(fs::exists(folder)) << "one tap only asks";
    EXPECT_TRUE(showsText(h, "Tap again to delete"));
    ASSERT_TRUE(tapNamed(h, "delete-here"));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(exported));
    // Joins every file left under the root, so a trace of the deleted name is caught even in a
    // file this test does not know about.
    std::string all;
    for (const auto& e : fs::recursive_directory_iterator(d.root()))
        if (e.is_regular_file()) all += readFile(e.path().string());
    EXPECT_EQ(all.find("Ben-second"), std::string::npos);
    ASSERT_EQ(d.app().family().children().size(), 1u);
    EXPECT_EQ(d.app().myapp.playerinfo[0]["playername"], "Anna-first");
    EXPECT_EQ(h.documents(), d.root() + "/child-1");
}

// ---- Several children ---------------------------------------------------------------------------------

TEST(Children, TwoChildrenKeepTheirOwnRecordsKeysPhotosAndSettingsAndSwitchingLosesNothing) {
    Device d;
    auto& h = d.h();
    d.nameChild("Anna");
    writeFile(h.documents() + "/" + kPlayerKeyFile, "aaaa");
    writeFile(h.documents() + "/3.jpg", "anna's photo");
    d.openParentArea("settings");
    // Choice 2 is the clock switched off, kept as 0 seconds. It differs from the default 30, so
    // the checks below can tell the two children's settings apart.
    choose(h, "clock", 2);
    d.home();
    d.addChild();
    // Children are counted from 0 but their folders from 1, so child 1 lives in child-2.
    EXPECT_EQ(d.app().family().current(), 1u);
    EXPECT_EQ(h.documents(), d.root() + "/child-2");
    // A new child starts from the shipped files and the default settings.
    EXPECT_FALSE(isConnected(d.app().myapp.playerinfo));
    EXPECT_EQ(d.app().childSettings(), ChildSettings{});
    d.nameChild("Ben");
    writeFile(h.documents() + "/" + kPlayerKeyFile, "bbbb");

    auto check = [&](std::size_t child, const char* name, const char* key, int clock) {
        SCOPED_TRACE(name);
        EXPECT_EQ(d.app().family().current(), child);
        EXPECT_EQ(d.app().myapp.playerinfo[0]["playername"], name);
        // Read through the app's own Documents folder rather than a full path, which shows that
        // the folder itself moved with the switch.
        EXPECT_EQ(d.app().engine().files.read(kPlayerKeyFile, engine::Folder::Documents), key);
        EXPECT_EQ(d.app().childSettings().quizClockSeconds, clock);
        EXPECT_TRUE(d.app().myapp.db.isOpen());
    };
    // The child picker: a child switches by tapping their own face, no check asked.
    auto pick = [&](std::size_t child) {
        // Fetched on each call because the restart below replaces the harness, and the `h` at the
        // top of the test does not outlive it.
        auto& now = d.h();  // the harness of the run that goes on now
        now.tap(childFace(now).x, childFace(now).y);
        ASSERT_TRUE(now.waitForScene("scr_children"));
        ASSERT_TRUE(tapNamed(now, "face", static_cast<int>(child)));
        ASSERT_TRUE(now.waitForScene("scene_play"));
        now.advance(200);
    };
    pick(0);
    check(0, "Anna", "aaaa", 0);
    pick(1);
    check(1, "Ben", "bbbb", 30);
    d.restart();
    check(1, "Ben", "bbbb", 30);
    pick(0);
    check(0, "Anna", "aaaa", 0);
    EXPECT_EQ(readFile(d.root() + "/child-1/3.jpg"), "anna's photo");
    EXPECT_FALSE(fs::exists(d.root() + "/child-2/3.jpg"));
    // Each folder holds its child's files and nothing of the other.
    EXPECT_EQ(readJson(d.root() + "/child-1/playerinfo.json")[0]["playername"], "Anna");
    EXPECT_EQ(readJson(d.root() + "/child-2/playerinfo.json")[0]["playername"], "Ben");
}

TEST(Children, AnAnswerForTheChildBeforeASwitchLandsInNobodysRecord) {
    Device d;
    auto& h = d.h();
    d.nameChild("Anna");
    // Anna's registration goes out and gets no answer before Ben takes the tablet.
    bool answered = false;
    // The callback refers to a local of this test, which stays alive until the end, so a late call
    // would be seen in `answered`.
    d.app().session().ensureRegistered([&](bool) { answered = true; });
    ASSERT_EQ(h.http().inFlight(), 1u);
    d.addChild();
    d.nameChild("Ben");
    // The request is still open after the switch, so the answer does arrive; what is tested is
    // that the id 77 is written to neither child's record.
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "77", ""}));
    h.frames(2);
    EXPECT_FALSE(answered) << "what waited on Anna's registration ends with her turn";
    EXPECT_EQ(d.app().myapp.playerinfo[0].value("mysql_player_id", 0), 0);
    EXPECT_EQ(readJson(d.root() + "/child-2/playerinfo.json")[0].value("mysql_player_id", 0), 0);
    EXPECT_EQ(readJson(d.root() + "/child-1/playerinfo.json")[0].value("mysql_player_id", 0), 0)
        << "Anna's record is not written while Ben plays; her key gives her id back at her next turn";
    // Ben's own registration goes out on its own and lands in his record.
    d.app().session().ensureRegistered({});
    // A different id from the late one: finding 78 shows that the number came from Ben's own
    // request.
    ASSERT_TRUE(h.http().answer("flag=1", {false, 200, "78", ""}));
    h.frames(2);
    EXPECT_EQ(readJson(d.root() + "/child-2/playerinfo.json")[0].value("mysql_player_id", 0), 78);
}

TEST(Children, EachChildsMusicFollowsThemWhenTheySwitch) {
    Device d;
    d.addChild();
    auto& h = d.h();
    h.tap(soundToggle(h).x, soundToggle(h).y);
    ASSERT_TRUE(h.audio().paused(1));
    // Can go on using `h`, since changing children keeps the same harness and only a restart
    // replaces it.
    auto pick = [&](int child) {
        h.tap(childFace(h).x, childFace(h).y);
        ASSERT_TRUE(h.waitForScene("scr_children"));
        ASSERT_TRUE(tapNamed(h, "face", child));
        ASSERT_TRUE(h.waitForScene("scene_play"));
    };
    pick(0);
    EXPECT_FALSE(h.audio().paused(1)) << "the first child left the music on";
    EXPECT_TRUE(h.shows("images/sound_on.png"));
    pick(1);
    EXPECT_TRUE(h.audio().paused(1)) << "the second child turned it off";
    EXPECT_TRUE(h.shows("images/sound_off.png"));
}

TEST(Children, AChildWithoutAPhotoPicksAnAnimalAndTheMenuShowsIt) {
    Device d;
    auto& h = d.h();
    h.tap(childFace(h).x, childFace(h).y);
    ASSERT_TRUE(h.waitForScene("scr_children"));
    // This child is already the current one, so the tap on their face offers the animals instead
    // of switching.
    ASSERT_TRUE(tapNamed(h, "face", 0));
    h.frames(1);
    auto* panda = h.findPicture("images/animals/panda.png");
    ASSERT_NE(panda, nullptr) << "the animals are offered";
    auto at = h.centre(*panda);
    h.tap(at.x, at.y);
    EXPECT_EQ(d.app().family().currentChild().avatar, "images/animals/panda.png");
    ASSERT_TRUE(h.tapPicture("button/btn_home.png"));
    ASSERT_TRUE(h.waitForScene("scene_play"));
    EXPECT_TRUE(h.shows("images/animals/panda.png"));
    d.restart();
    EXPECT_TRUE(d.h().shows("images/animals/panda.png"));
}

TEST(Children, AddingAndRemovingGoesThroughTheCheckAndStopsAtEight) {
    Device d;
    auto& h = d.h();
    h.tap(childFace(h).x, childFace(h).y);
    ASSERT_TRUE(h.waitForScene("scr_children"));
    // The picker's padlock leads through the check to the children of the parent area.
    ASSERT_TRUE(tapNamed(h, "grownups"));
    passParentalGate(h);
    ASSERT_TRUE(h.waitForScene("scr_parent"));
    // Nine tries are more than the limit leaves room for, so the loop ends when the button has
    // disappeared rather than by its count.
    for (int i = 0; i < 9; ++i) {
        if (!tapNamed(h, "add-child")) break;
        h.frames(1);
    }
    EXPECT_EQ(d.app().family().children().size(), kMaxChildren);
    EXPECT_FALSE(named(h, "add-child")) << "no ninth child";
    // The first tap asks and the second removes. The index counts from 0, so "remove:3" is the
    // fourth child and child-4 is the folder that must be gone.
    ASSERT_TRUE(tapNamed(h, "remove:3"));
    ASSERT_TRUE(tapNamed(h, "remove:3"));
    EXPECT_EQ(d.app().family().children().size(), kMaxChildren - 1);
    EXPECT_FALSE(fs::exists(d.root() + "/child-4"));
}

// ---- Looked at ------------------------------------------------------------------------------------------

struct Profile {
    const char* name;
    const char* model;
    int pw, ph;
};

TEST(ParentAreaPictures, OnAPhoneATabletAndTheDesktopInTheThreeLanguages) {
    const std::string out = std::string(WORDLARK_BINARY_DIR) + "/parent-shots";
    fs::create_directories(out);
    const Profile profiles[] = {
        {"phone", "iPhone", 640, 960}, {"tablet", "iPad", 1536, 2048}, {"desktop", "Desktop", 640, 1024}};
    // The short code goes into the file names; the longer one is handed to the app as the device's
    // language, so the app has to find its own language from a tag with a region.
    const std::pair<const char*, const char*> langs[] = {
        {"en", "en-US"}, {"zh-Hant", "zh-Hant-TW"}, {"zh-Hans", "zh-Hans-CN"}};
    for (const auto& p : profiles)
        for (const auto& [code, pref] : langs) {
            SCOPED_TRACE(std::string(p.name) + " " + code);
            // A new device for each of the nine pairs, with six pictures each: the menu, the
            // picker and the four tabs, 54 files in all.
            Device d({.lang = pref, .model = p.model, .pixelWidth = p.pw, .pixelHeight = p.ph});
            d.progress_ = sampleProgress();
            d.nameChild("Mia");
            d.addChild();
            // The new child has index 1 and is the current one, so the menu shows the owl while
            // the picker also shows a child without an animal chosen.
            d.app().family().setAvatar(1, "images/animals/owl.png");
            auto& h = d.h();
            const std::string stem = out + "/" + p.name + "-" + code;
            ASSERT_TRUE(h.shot(stem + "-menu.png"));
            h.tap(childFace(h).x, childFace(h).y);
            ASSERT_TRUE(h.waitForScene("scr_children"));
            ASSERT_TRUE(h.shot(stem + "-picker.png"));
            ASSERT_TRUE(tapNamed(h, "grownups"));
            passParentalGate(h);
            ASSERT_TRUE(h.waitForScene("scr_parent"));
            h.frames(2);
            const char* tabs[] = {"progress", "settings", "data", "children"};
            for (int i = 0; i < 4; ++i) {
                ASSERT_TRUE(tapNamed(h, "tab:" + std::to_string(i)));
                h.frames(2);
                ASSERT_TRUE(h.shot(stem + "-" + tabs[i] + ".png"));
                // Everything on the screen lies inside the content area.
                for (auto* t : h.allTexts()) {
                    // Works from the centre, so half the scaled width on either side gives the
                    // text's edges whatever its anchor is. The half unit of slack allows for
                    // rounding; downwards only the centre is compared with the screen's height.
                    auto c = h.centre(*t);
                    EXPECT_GE(c.x - t->width * t->xScale / 2, -0.5f) << t->text();
                    EXPECT_LE(c.x + t->width * t->xScale / 2, h.app().W() + 0.5f) << t->text();
                    EXPECT_LE(c.y, h.app().H()) << t->text();
                }
            }
        }
}

}  // namespace
}  // namespace wordlark::testing
