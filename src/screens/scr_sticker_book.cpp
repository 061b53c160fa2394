// The sticker book: a page for each category, each word of the category a slot on it. A word the child
// has learned (by the learning record's rule) is a sticker showing its picture on a white edge; a word
// not learned yet is an empty slot with its picture's shadow. The three category buttons at the top turn
// the pages, the page's name under them says how many of it are stickers, and Home returns to the main
// menu. Stickers that became learned since the book was last opened arrive one after another with a pop,
// a sparkle and the clap, on the page of the newest one.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "app/app.h"
#include "app/category.h"
#include "app/translations.h"
#include "effects/decoration_presets.h"
#include "engine/display/shape.h"
#include "learning/rules.h"
#include "quiz/question_builder.h"
#include "quiz/quiz_words.h"
#include "screens/home_button.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

using engine::Easing;
using engine::TweenTarget;

constexpr const char* kBackground = "images/bg.png";
constexpr const char* kMainMenu = "scene_play";
// The record's note of when the book was last looked at (wall-clock ms).
constexpr const char* kSeenKey = "sticker_book_seen_at";

// Page tabs: the menu's category buttons.
constexpr std::array<const char*, 3> kTabPictures = {"button/btn_animal.png", "button/btn_fruit.png",
                                                     "button/btn_food.png"};
constexpr float kTabSize = 62, kTabSpacing = 84, kTabY = 50;
constexpr float kTabChosenScale = 1.12f, kTabOtherAlpha = 0.55f;
constexpr float kCountY = 98, kCountSize = 20;
// The page.
constexpr float kPageTop = 116, kPageBottomGap = 72, kPageInset = 8, kPageRadius = 14, kPageBorder = 3;
constexpr engine::Color kPaper{1, 0.98f, 0.92f, 0.92f};
constexpr engine::Color kPageEdge{0.95f, 0.6f, 0.2f, 1};
constexpr int kColumns = 5;
constexpr float kGridPadding = 10;
// A sticker: a white edge round its picture, a little turned; an empty slot: a pale square and a shadow.
constexpr float kEdgeShare = 0.92f, kPictureShare = 0.78f, kSlotRadius = 8;
constexpr float kTurnDegrees = 6;
constexpr engine::Color kStickerEdge{1, 1, 1, 1};
constexpr engine::Color kStickerRim{0.8f, 0.8f, 0.8f, 1};
constexpr engine::Color kEmptySlot{0.88f, 0.86f, 0.8f, 0.6f};
constexpr engine::Color kShadow{0, 0, 0, 0.16f};
// Home.
constexpr float kHomeX = 40, kHomeFromBottom = 38, kHomeSize = 56;
// A new sticker: it grows from nothing, one after another, each with a sparkle; the clap once a page.
constexpr double kPopMs = 450, kPopEveryMs = 400, kFirstPopMs = 300;
constexpr const char* kSparkleEmitter = "StickerSparkle";
constexpr const char* kSparkle = "StickerSparks";
constexpr float kSparkleRate = 100;
constexpr double kSparklePeriodMs = 300;

class scr_sticker_book : public AppScene {
public:
    using AppScene::AppScene;

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase != engine::Phase::Will) return;
        view().clear();
        readWords();
        findNewStickers();
        buildFixedElements();
        particles().definePreset(kSparkle, spellingSparks());
        particles().createEmitter(kSparkleEmitter, app.W() / 2, app.H() / 2, 0, false, true);
        particles().attach(kSparkleEmitter, kSparkle, kSparkleRate, kSparklePeriodMs, 0);
        openPage(firstPage());
    }

    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Will) app.learning().save();
        if (phase == engine::Phase::Did) endPage();
    }

    void destroy() override { endPage(); }

private:
    struct Page {
        std::string category;  // as the learning record names it
        const CategoryDescriptor* descriptor = nullptr;
        std::vector<std::string> words;  // lower case, in list order
    };

    void readWords() {
        const auto& all = categoryDescriptors();
        for (size_t i = 0; i < all.size(); ++i) {
            Page& page = pages_[i];
            page.descriptor = &all[i];
            page.category = learning::categoryOf(all[i].cate_type);
            page.words = quiz::quizWords(readVocabularyList(app.util, eng.console, all[i].cate_type),
                                         listFileFor(all[i].cate_type), eng.console);
            for (auto& w : page.words) w = quiz::lowerLetters(w);
        }
        learned_.clear();
        for (const auto& p : app.learning().words())
            if (p.learned) learned_[{p.id.category, p.id.word}] = p.learnedAt;
    }

    // Stickers learned since the last look; the look is noted at once.
    void findNewStickers() {
        auto& record = app.learning();
        std::int64_t seenAt = 0;
        const std::string seen = record.value(kSeenKey);
        std::from_chars(seen.data(), seen.data() + seen.size(), seenAt);
        fresh_.clear();
        newest_ = -1;
        std::int64_t newestAt = 0;
        for (const auto& [id, at] : learned_) {
            if (at <= seenAt) continue;
            fresh_.insert(id);
            if (at >= newestAt) {
                newestAt = at;
                newest_ = pageOf(id.first);
            }
        }
        record.setValue(kSeenKey, std::to_string(record.now()));
    }

    int pageOf(const std::string& category) const {
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i].category == category) return static_cast<int>(i);
        return 0;
    }

    int firstPage() const { return newest_ >= 0 ? newest_ : 0; }

    void buildFixedElements() {
        const float W = app.W(), H = app.H();
        eng.newImage(view(), kBackground, W, H, W / 2, H / 2);
        const float pageH = H - kPageTop - kPageBottomGap;
        auto paper = eng.newRect(view(), W / 2, kPageTop + pageH / 2, W - 2 * kPageInset, pageH, kPageRadius);
        paper->fill = kPaper;
        paper->stroke = kPageEdge;
        paper->strokeWidth = kPageBorder;
        for (size_t i = 0; i < kTabPictures.size(); ++i) {
            const int page = static_cast<int>(i);
            const float x = W / 2 + (static_cast<float>(i) - 1) * kTabSpacing;
            tabs_[i] = app.newButton(view(), kTabPictures[i], "", kTabSize, kTabSize, x, kTabY,
                                     [this, page](engine::ImageButton&) { openPage(page); });
            tabs_[i]->name = pages_[i].category;
        }
        count_ = eng.newText(view(), "", W / 2, kCountY, app.boldFont(kCountSize), {0.35f, 0.2f, 0.05f, 1});
        stickers_ = eng.newGroup(view());
        newHomeButton(
            app, view(), kHomeX, H - kHomeFromBottom,
            [this] { eng.scenes.gotoScene(kMainMenu, slideLeft()); }, kHomeSize);
    }

    // The page's pops and their sparkles end with it.
    engine::Owner pageOwner() const { return &pages_; }
    void endPage() {
        eng.clock.cancelOwner(pageOwner());
        eng.tweens.cancelOwner(pageOwner());
    }

    void openPage(int index) {
        const float W = app.W(), H = app.H();
        endPage();
        stickers_->clear();
        shown_ = index;
        for (size_t i = 0; i < tabs_.size(); ++i) {
            const bool chosen = static_cast<int>(i) == index;
            tabs_[i]->xScale = tabs_[i]->yScale = chosen ? kTabChosenScale : 1;
            tabs_[i]->alpha = chosen ? 1 : kTabOtherAlpha;
        }
        const Page& page = pages_[static_cast<size_t>(index)];
        const int n = static_cast<int>(page.words.size());
        const int rows = std::max(1, (n + kColumns - 1) / kColumns);
        const float pageH = H - kPageTop - kPageBottomGap;
        const float cell = std::min((W - 2 * kPageInset - 2 * kGridPadding) / kColumns,
                                    (pageH - 2 * kGridPadding) / static_cast<float>(rows));
        const float left = W / 2 - cell * kColumns / 2 + cell / 2;
        const float top = kPageTop + pageH / 2 - cell * static_cast<float>(rows) / 2 + cell / 2;
        int learnedCount = 0, popped = 0;
        for (int i = 0; i < n; ++i) {
            const std::string& word = page.words[static_cast<size_t>(i)];
            const float x = left + cell * static_cast<float>(i % kColumns);
            const float y = top + cell * static_cast<float>(i / kColumns);
            const std::pair<std::string, std::string> id{page.category, word};
            const bool learned = learned_.count(id) > 0;
            auto slot = eng.newGroup(*stickers_);
            slot->x = x;
            slot->y = y;
            slot->name = word;
            if (learned) {
                ++learnedCount;
                buildSticker(*slot, page, word, cell, i);
                if (fresh_.erase(id)) pop(slot, popped++);
            } else {
                buildEmptySlot(*slot, page, word, cell);
            }
        }
        if (popped > 0)
            eng.clock.after(
                kFirstPopMs, [this] { eng.audio.play(app.myapp.sounds.good); }, pageOwner());
        // The page's name with its count, in the interface language: "Animals 3 / 40".
        count_->setText(uiText("stickers " + page.category, app.lang(),
                               std::to_string(learnedCount) + " / " + std::to_string(n)));
    }

    void buildSticker(engine::Group& slot, const Page& page, const std::string& word, float cell, int i) {
        auto edge = eng.newRect(slot, 0, 0, cell * kEdgeShare, cell * kEdgeShare, kSlotRadius);
        edge->fill = kStickerEdge;
        edge->stroke = kStickerRim;
        edge->strokeWidth = 1;
        auto picture = eng.newImage(slot, pictureFile(*page.descriptor, word), cell * kPictureShare,
                                    cell * kPictureShare, 0, 0);
        picture->name = "sticker";
        // Each sticker is stuck on a little crooked, always the same way.
        slot.rotation = kTurnDegrees * static_cast<float>(std::sin(static_cast<double>(i) * 2.3));
    }

    void buildEmptySlot(engine::Group& slot, const Page& page, const std::string& word, float cell) {
        auto square = eng.newRect(slot, 0, 0, cell * kEdgeShare, cell * kEdgeShare, kSlotRadius);
        square->fill = kEmptySlot;
        auto shadow = eng.newImage(slot, pictureFile(*page.descriptor, word), cell * kPictureShare,
                                   cell * kPictureShare, 0, 0);
        shadow->tint = kShadow;
        shadow->name = "shadow";
    }

    // A new sticker grows from nothing in its turn, with a sparkle where it lands.
    void pop(const std::shared_ptr<engine::Group>& slot, int turn) {
        slot->xScale = slot->yScale = 0;
        std::weak_ptr<engine::Group> weak = slot;
        eng.clock.after(
            kFirstPopMs + kPopEveryMs * turn,
            [this, weak] {
                auto s = weak.lock();
                if (!s) return;
                eng.tweens.to(s, TweenTarget{.xScale = 1, .yScale = 1}, kPopMs, Easing::InOutExpo, {},
                              pageOwner());
                particles().setPosition(kSparkleEmitter, s->x, s->y);
                particles().start(kSparkleEmitter);
            },
            pageOwner());
    }

    std::array<Page, 3> pages_;
    std::map<std::pair<std::string, std::string>, std::int64_t> learned_;  // -> learned at
    std::set<std::pair<std::string, std::string>> fresh_;                  // not celebrated yet
    int newest_ = -1, shown_ = 0;
    std::array<std::shared_ptr<engine::ImageButton>, 3> tabs_;
    std::shared_ptr<engine::Text> count_;
    engine::GroupPtr stickers_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_sticker_book(App& app) {
    return std::make_unique<scr_sticker_book>(app);
}

}  // namespace wordlark
