// The parent area `scr_parent`, reached from the menu's grown-up button through the grown-ups' check: what
// the current child has learned (words per category, words and minutes per day over 30 days, the words
// that need practice), the child's settings (applied as soon as they change), the child's data (export,
// delete here, delete on the service) and the children of this device (add, remove, switch).
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/category.h"
#include "app/child_data.h"
#include "controls/bar_chart.h"
#include "learning/progress.h"
#include "screens/home_button.h"
#include "screens/parent/board_consent.h"
#include "screens/parent/parent_widgets.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

using parent::text;

// The values are indices into kTabKeys, kTabNames and the row of tab buttons, and create() and
// build() cast between them. A tab added or moved here has to move in both arrays as well.
enum class Tab { Progress, Settings, Data, Children };
constexpr std::array<const char*, 4> kTabKeys{"Progress", "Settings", "Data", "Children"};
// Untranslated names matched against the scene's "tab" parameter; the children picker passes
// "children" to land on that tab directly.
constexpr std::array<const char*, 4> kTabNames{"progress", "settings", "data", "children"};

constexpr float kMargin = 10;
constexpr float kTitleY = 24, kTitleSize = 18;
constexpr float kHomeSize = 40;
constexpr float kTabY = 60;
constexpr float kTop = 90;  // the tab's content starts here
constexpr float kLabelSize = 13, kSmallSize = 10;
constexpr int kDays = 30;
constexpr std::size_t kPracticeShown = 6;
constexpr float kPracticePicture = 40;

// A category as the learning record names it, with the list it is counted out of.
struct CategoryRow {
    const char* key;    // the record's category
    const char* label;  // the grown-ups' text
    // The name descriptorFor() takes, which can differ from the record's: "fruits" here, "fruit"
    // there.
    const char* cate_type;
};
constexpr std::array<CategoryRow, 3> kCategories{{
    {"animals", "Animals", "animals"},
    {"fruit", "Fruit", "fruits"},
    {"food", "Food", "food"},
}};

// Milliseconds since the system clock's epoch. The activity is asked for by calendar day, so this
// needs the wall clock; a steady clock has no tie to a date.
std::int64_t wallClockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "2027-01-02" as "01-02".
std::string shortDay(const std::string& day) { return day.size() >= 10 ? day.substr(5) : day; }

// Four tabs drawn from the app's state each time rather than updated in place: a tap changes the
// state, then build() empties the view and draws the title, the tabs and the current tab. build2()
// is the lighter path that redraws the tab's content alone. They also differ in confirming_:
// build() drops it and build2() keeps it, so a deletion waiting for its second tap does not
// outlive a change of tab, child or setting.
class scr_parent : public AppScene {
public:
    using AppScene::AppScene;

    // Chooses the starting tab before the first build(). A missing, non-text or unknown "tab"
    // leaves tab_ at Progress. The contains() test comes before the lookup because operator[] on a
    // const json object must not be given an absent key.
    void create(const engine::SceneParams& params) override {
        if (params.is_object() && params.contains("tab") && params["tab"].is_string())
            for (std::size_t i = 0; i < kTabNames.size(); ++i)
                if (params["tab"] == kTabNames[i]) tab_ = static_cast<Tab>(i);
        build();
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        // The menu is built again after the grown-ups were here: their choices show there at once.
        if (phase == engine::Phase::Will) eng.scenes.removeHidden();
    }

private:
    // The whole screen again: a change of language or of child changes every text.
    void build() {
        utility::CleanGroup(&view());
        // A full rebuild forgets a half-given confirmation. Removing a child can shift the indices
        // of those after it, so a kept "remove:1" could point at a different child.
        confirming_.clear();
        const float W = app.W(), H = app.H();
        auto paper = eng.newRect(view(), W / 2, H / 2, W, H);
        paper->fill = parent::kPaper;
        auto title = eng.newText(view(), text(app, "For grown-ups"), kMargin, kTitleY,
                                 app.boldFont(kTitleSize), parent::kInk);
        title->anchor = {0, 0.5f};
        newHomeButton(
            app, view(), W - kMargin - kHomeSize / 2, kTitleY,
            [this] { eng.scenes.gotoScene("scene_play", slideLeft()); }, kHomeSize);
        std::vector<std::string> tabs;
        for (const char* k : kTabKeys) tabs.push_back(text(app, k));
        parent::newChoices(app, view(), tabs, static_cast<std::size_t>(tab_), kMargin, W - kMargin, kTabY,
                           "tab", [this](std::size_t i) {
                               tab_ = static_cast<Tab>(i);
                               build();
                           });
        // A group of its own, so that build2() can empty it and leave the title and tabs standing.
        // It must exist before the switch below, since label() and the tab builders draw into it.
        content_ = eng.newGroup(view());
        switch (tab_) {
            case Tab::Progress:
                buildProgress();
                break;
            case Tab::Settings:
                buildSettings();
                break;
            case Tab::Data:
                buildData();
                break;
            case Tab::Children:
                buildChildren();
                break;
        }
    }

    // Adds a line to the tab's content, with x at its left edge and y at its middle. For another
    // alignment, change the anchor of the returned text, as buildProgress() does for its heading.
    std::shared_ptr<engine::Text> label(const std::string& s, float x, float y, float size = kLabelSize,
                                        bool bold = false, engine::Color ink = parent::kInk) {
        auto t = eng.newText(*content_, s, x, y, bold ? app.boldFont(size) : app.systemFont(size), ink);
        t->anchor = {0, 0.5f};
        return t;
    }

    // ---- Progress -------------------------------------------------------------------------------------

    void buildProgress() {
        const float W = app.W();
        // May be null. The tab is still drawn in full then: counts of 0, charts of zeros and
        // "Nothing yet" under practice.
        const learning::ProgressReader* record = app.progress();
        const std::vector<learning::WordProgress> words =
            record ? record->words() : std::vector<learning::WordProgress>{};
        const parent::ChildFace face = parent::childFace(app, app.family().current());
        parent::newFace(app, *content_, face, app.family().current(), 24, kMargin + 14, kTop + 16);
        label(face.name, kMargin + 34, kTop + 16, 14, true);
        auto heading = label(text(app, "Words learned"), W - kMargin, kTop + 16, kSmallSize);
        heading->anchor = {1, 0.5f};

        float y = kTop + 44;
        for (const auto& c : kCategories) {
            int learned = 0;
            for (const auto& w : words)
                if (w.learned && w.id.category == c.key) ++learned;
            const int all = wordsIn(c.key);
            label(text(app, c.label), kMargin, y);
            const float barLeft = 90, barRight = W - 70, barH = 10;
            auto track =
                eng.newRect(*content_, (barLeft + barRight) / 2, y, barRight - barLeft, barH, barH / 2);
            track->fill = parent::kPale;
            // Nothing is filled for an empty list, which would divide by zero, nor for no learned
            // words, which would give a bar of no width.
            if (all > 0 && learned > 0) {
                // On a 320-wide screen the track runs from 90 to 250, so 12 words learned out of
                // 48 fill 0.25 of 160, or 40. The limit of 1 keeps the fill inside the track if
                // the record holds more learned words than the list.
                const float share = std::min(1.0f, static_cast<float>(learned) / static_cast<float>(all));
                auto fill = eng.newRect(*content_, barLeft, y, (barRight - barLeft) * share, barH, barH / 2);
                fill->anchor = {0, 0.5f};
                fill->fill = parent::kAccent;
            }
            auto count = label(std::to_string(learned) + " / " + std::to_string(all), barRight + 8, y);
            count->name = std::string("learned:") + c.key;
            y += 24;
        }

        std::vector<learning::DayActivity> days;
        if (record) days = record->lastDays(kDays, wallClockMs());
        std::vector<int> learnedPerDay, minutesPerDay;
        for (const auto& d : days) {
            learnedPerDay.push_back(d.wordsLearned);
            minutesPerDay.push_back(d.minutesPlayed);
        }
        y += 2;
        label(text(app, "Words per day"), kMargin, y, kSmallSize + 1, true);
        chart(learnedPerDay, days, y + 8, "chart:words", parent::kAccent);
        y += 8 + kChartH + 14;
        label(text(app, "Minutes per day"), kMargin, y, kSmallSize + 1, true);
        chart(minutesPerDay, days, y + 8, "chart:minutes", {0.36f, 0.7f, 0.42f, 1});
        y += 8 + kChartH + 14;

        label(text(app, "Needs practice"), kMargin, y, kSmallSize + 1, true);
        const auto practice =
            record ? record->needsPractice(kPracticeShown) : std::vector<learning::WordProgress>{};
        if (practice.empty()) {
            label(text(app, "Nothing yet"), kMargin, y + 24, kSmallSize, false, {0.45f, 0.45f, 0.5f, 1});
            return;
        }
        // The width is divided by kPracticeShown even when fewer words come back, so the columns
        // keep their places: on a 320-wide screen they are 50 wide, with centres at 35, 85, 135
        // and so on.
        const float cell = (W - 2 * kMargin) / static_cast<float>(kPracticeShown);
        for (std::size_t i = 0; i < practice.size(); ++i) {
            const auto& w = practice[i];
            const float x = kMargin + cell * (static_cast<float>(i) + 0.5f);
            // Stays null for a category outside kCategories; the word is then shown without a
            // picture.
            const CategoryDescriptor* d = nullptr;
            for (const auto& c : kCategories)
                if (w.id.category == c.key) d = descriptorFor(c.cate_type);
            if (d) {
                auto picture = eng.newImage(*content_, pictureFile(*d, w.id.word), kPracticePicture,
                                            kPracticePicture, x, y + 10 + kPracticePicture / 2);
                picture->name = "practice:" + w.id.word;
            }
            eng.newText(*content_, w.id.word, x, y + 18 + kPracticePicture, app.systemFont(kSmallSize),
                        parent::kInk);
        }
    }

    static constexpr float kChartH = 72;

    void chart(const std::vector<int>& values, const std::vector<learning::DayActivity>& days, float top,
               const std::string& name, engine::Color colour) {
        BarChartOptions o;
        o.width = app.W() - 2 * kMargin;
        o.height = kChartH;
        // Without any days the chart still gets kDays zeros, one for each day it would otherwise
        // cover.
        o.values = values.empty() ? std::vector<int>(kDays, 0) : values;
        o.bar = colour;
        o.style = app.systemFont(kSmallSize - 1);
        o.ink = parent::kInk;
        // Dates go under the first, middle and last bars: 0, 15 and 29 for 30 days. With no days
        // there is nothing to index, and size() - 1 would wrap around.
        if (!days.empty())
            for (std::size_t i : {std::size_t{0}, days.size() / 2, days.size() - 1})
                o.labels.push_back({i, shortDay(days[i].day)});
        auto g = newBarChart(eng.renderer, o);
        g->x = kMargin;
        g->y = top;
        g->name = name;
        content_->insertObject(g);
    }

    // The total a category is counted out of, by the record's name for it. Anything but "animals"
    // and "fruit" gets the food list's length, so a new row in kCategories needs a branch here.
    int wordsIn(const std::string& category) const {
        if (category == "animals") return listLength(app.values.animals_list);
        if (category == "fruit") return listLength(app.myapp.fruit_list);
        return listLength(app.myapp.food_list);
    }

    // ---- Settings -------------------------------------------------------------------------------------

    void buildSettings() {
        const float W = app.W();
        const ChildSettings s = app.childSettings();
        const std::vector<std::string> onOff{text(app, "On"), text(app, "Off")};
        float y = kTop + 20;
        const float right = W - kMargin, twoLeft = right - 110, threeLeft = right - 150;
        // Draws one on/off setting and moves y to the next row. It refers to locals and is called
        // while buildSettings() runs; the inner handler outlives them, so it holds its own copy of
        // set.
        auto row = [&](const char* key, const std::string& name, bool on,
                       std::function<void(ChildSettings&, bool)> set) {
            label(text(app, key), kMargin, y);
            parent::newChoices(app, *content_, onOff, on ? 0 : 1, twoLeft, right, y, name,
                               [this, set](std::size_t i) {
                                   // Starts from the settings as they are at the tap and changes
                                   // one field, so the others are saved as they were. Choice 0 is
                                   // On, in the order of onOff.
                                   ChildSettings changed = app.childSettings();
                                   set(changed, i == 0);
                                   app.saveChildSettings(changed);
                                   build();
                               });
            y += 44;
        };
        row("Music", "music", s.music, [](ChildSettings& c, bool on) { c.music = on; });
        row("Spoken words", "speak", s.speakQuizWords,
            [](ChildSettings& c, bool on) { c.speakQuizWords = on; });

        label(text(app, "Quiz clock"), kMargin, y);
        const int clocks[] = {kQuizClockDefault, kQuizClockRelaxed, kQuizClockOff};
        // A stored value that matches none of the three lights the first choice; the setting
        // itself stays as it is until a choice is tapped.
        std::size_t clockOn = 0;
        for (std::size_t i = 0; i < 3; ++i)
            if (clocks[i] == s.quizClockSeconds) clockOn = i;
        // The array is captured by copy, because the handler runs after this function has
        // returned. Its order has to match the labels.
        parent::newChoices(app, *content_, {"30 s", "60 s", text(app, "Off")}, clockOn, threeLeft, right, y,
                           "clock", [this, clocks](std::size_t i) {
                               ChildSettings changed = app.childSettings();
                               changed.quizClockSeconds = clocks[i];
                               app.saveChildSettings(changed);
                               build();
                           });
        y += 44;
        row("Adverts", "adverts", s.adverts, [](ChildSettings& c, bool on) { c.adverts = on; });

        label(text(app, "Ranking board"), kMargin, y);
        // The board is read and set through boardOn() and setBoard(), not as a field of
        // ChildSettings. After a tap the row is drawn from boardOn() again, so it shows the state
        // reached rather than the button pressed.
        parent::newChoices(app, *content_, onOff, parent::boardOn(app) ? 0 : 1, twoLeft, right, y, "board",
                           [this](std::size_t i) {
                               parent::setBoard(app, i == 0);
                               build();
                           });
        y += 44;

        label(text(app, "Language"), kMargin, y);
        y += 30;
        // In the order of the labels below. A stored language that is not among them lights the
        // first, Device.
        const char* codes[] = {kFollowDevice, "en", "zh-Hant", "zh-Hans"};
        std::size_t langOn = 0;
        for (std::size_t i = 0; i < 4; ++i)
            if (s.language == codes[i]) langOn = i;
        parent::newChoices(
            app, *content_,
            {text(app, "Device"), text(app, "English"), text(app, "Traditional"), text(app, "Simplified")},
            langOn, kMargin, right, y, "language", [this, codes](std::size_t i) {
                ChildSettings changed = app.childSettings();
                changed.language = codes[i];
                app.saveChildSettings(changed);
                build();
            });
    }

    // ---- Data -----------------------------------------------------------------------------------------

    void buildData() {
        const float W = app.W();
        const float w = W - 2 * kMargin;
        float y = kTop + 64;
        const parent::ChildFace face = parent::childFace(app, app.family().current());
        parent::newFace(app, *content_, face, app.family().current(), 24, kMargin + 14, kTop + 16);
        label(face.name, kMargin + 34, kTop + 16, 14, true);
        parent::newTextButton(
            app, *content_, text(app, "Export"), W / 2, y, w, 36,
            [this] { status(exportChild(app) ? "Exported" : "Not exported"); }, "export");
        y += 50;
        confirmButton(text(app, "Delete here"), y, "delete-here", [this] {
            // build() comes before status(): it replaces the status line with an empty one, so a
            // message set earlier would be lost. It also draws the face and name of whichever
            // child is current after the deletion.
            const bool deleted = deleteChildHere(app);
            build();
            status(deleted ? "Deleted" : "Not deleted");
        });
        y += 50;
        confirmButton(text(app, "Delete there"), y, "delete-there", [this] {
            // The result comes through a callback, and another tab may be open by then; status()
            // drops the message when its text is gone.
            parent::deleteOnService(
                app, whileOwned([this](bool deleted) { status(deleted ? "Deleted" : "Not deleted"); }));
        });
        y += 44;
        statusText_ = label("", kMargin, y, kLabelSize, true, parent::kAccent);
        statusText_->name = "status";
    }

    void status(const char* key) {
        if (statusText_ && !statusText_->isRemoved()) statusText_->setText(text(app, key));
    }

    // A button that asks for a second tap before it acts.
    void confirmButton(const std::string& caption, float y, const std::string& name,
                       std::function<void()> act) {
        const float W = app.W();
        const bool asking = confirming_ == name;
        parent::newTextButton(
            app, *content_, asking ? text(app, "Tap again") : caption, W / 2, y, W - 2 * kMargin, 36,
            [this, name, act] {
                // The first tap stores the name and redraws with build2(), which keeps it; build()
                // would clear it, and the second tap would count as a first one again. A tap on
                // another such button replaces the name, so one waits at a time.
                if (confirming_ != name) {
                    confirming_ = name;
                    build2();
                    return;
                }
                confirming_.clear();
                act();
            },
            name, asking ? parent::kWarn : parent::kPale, asking ? engine::Color{1, 1, 1, 1} : parent::kWarn);
    }

    // Builds the tab's content again, keeping which button waits for its second tap.
    void build2() {
        utility::CleanGroup(content_.get());
        if (tab_ == Tab::Data) buildData();
        if (tab_ == Tab::Children) buildChildren();
    }

    // ---- Children -------------------------------------------------------------------------------------

    void buildChildren() {
        const float W = app.W();
        const auto& children = app.family().children();
        constexpr std::size_t kPerRow = 4;
        const float cell = (W - 2 * kMargin) / kPerRow;
        constexpr float kFace = 48, kRowH = 100;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const float x = kMargin + cell * (static_cast<float>(i % kPerRow) + 0.5f);
            // Index 4, the fifth child, is back in the first column and one row down, at 90 + 40 +
            // 100 = 230.
            const float y = kTop + 40 + kRowH * static_cast<float>(i / kPerRow);
            const parent::ChildFace face = parent::childFace(app, i);
            auto f = parent::newFace(app, *content_, face, i, kFace, x, y, [this, i] {
                app.switchChild(i);
                build();
            });
            if (i == app.family().current()) {
                auto mark = eng.newRect(*content_, x, y, kFace + 10, kFace + 10, 14);
                mark->fill = {0, 0, 0, 0};
                mark->stroke = parent::kAccent;
                mark->strokeWidth = 3;
            }
            auto n = eng.newText(*content_, face.name, x, y + kFace / 2 + 12, app.systemFont(kSmallSize + 1),
                                 parent::kInk);
            if (n->width > cell - 4) n->xScale = n->yScale = (cell - 4) / n->width;
            // The index is part of the name, so a first tap on one child's button does not arm
            // another's.
            const std::string name = "remove:" + std::to_string(i);
            const bool asking = confirming_ == name;
            parent::newTextButton(
                app, *content_, asking ? text(app, "Tap again") : text(app, "Remove"), x, y + kFace / 2 + 32,
                cell - 8, 22,
                [this, name, i] {
                    if (confirming_ != name) {
                        confirming_ = name;
                        build2();
                        return;
                    }
                    confirming_.clear();
                    removeChild(i);
                },
                name, asking ? parent::kWarn : parent::kPale,
                asking ? engine::Color{1, 1, 1, 1} : parent::kWarn, kSmallSize);
        }
        if (children.size() < kMaxChildren) {
            // Below the last row, with the number of rows rounded up: 5 children make 2 rows, so
            // the button is centred at 90 + 40 + 200 + 10 = 340.
            const float y =
                kTop + 40 + kRowH * static_cast<float>((children.size() + kPerRow - 1) / kPerRow) + 10;
            parent::newTextButton(
                app, *content_, "+ " + text(app, "Add a child"), W / 2, y, W - 2 * kMargin, 36,
                [this] {
                    // add() gives the index to switch to, so the new child becomes the current
                    // one; when it gives nothing, the current child stays.
                    if (auto added = app.family().add()) app.switchChild(*added);
                    build();
                },
                "add-child");
        }
    }

    // The current child goes the same way as "Delete here" on the Data tab; another one is taken
    // out of the family by index. The rebuild has to follow in both cases, since the buttons on
    // the screen still carry the old indices.
    void removeChild(std::size_t i) {
        if (i == app.family().current()) {
            deleteChildHere(app);
        } else {
            app.family().remove(i);
        }
        build();
    }

    Tab tab_ = Tab::Progress;
    engine::GroupPtr content_;
    // Null until the Data tab is first drawn. Later it may hold a text already removed with its
    // tab, which is why status() asks isRemoved().
    std::shared_ptr<engine::Text> statusText_;
    // The name of the button tapped once and waiting for its second tap, such as "delete-here" or
    // "remove:2"; empty when none waits.
    std::string confirming_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_parent(App& app) { return std::make_unique<scr_parent>(app); }

}  // namespace wordlark
