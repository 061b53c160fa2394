// The picture card viewer: one card at a time for the words of a category. A card shows the item's picture,
// swaying; the English word with its translation; and a row of slots into which the letters drop one by
// one with their sounds, followed by the spoken word and the spelling exercise. A finished word moves on
// to the next item, from the last back to the first.
//
// The screen elements (background, buttons, title panel, keyboard, faces) live in the screen's view and
// take part in transitions. The card lives in its own layer above every screen, filled when the screen
// starts to show and emptied at once when it starts to hide.
#include <cmath>
#include <optional>

#include "app/app.h"
#include "app/category.h"
#include "gesture/lib_gesture.h"
#include "screens/home_button.h"
#include "screens/screens.h"
#include "screens/vocabulary/card.h"
#include "screens/vocabulary/spelling_exercise.h"

namespace wordlark {

namespace {

using engine::Easing;
using engine::TweenTarget;

constexpr float kBackgroundAlpha = 0.7f;
constexpr float kHomeX = 35, kHomeY = 150;
constexpr const char* kTitlePanel = "images/wood_panel.png";
constexpr float kTitleW = 350, kTitleH = 40, kTitleY = 90;
constexpr float kTitleFontSize = 30;
constexpr const char* kEnglishButton = "button/lang_eng.png";
constexpr float kEnglishSize = 50, kEnglishRight = 30, kEnglishY = 200;
// The picture and its sway: scale 1 + 0.1 sin(t / 150), rotation 12 sin(t / 600) degrees.
constexpr float kPhotoSize = 180, kPhotoAboveMiddle = 30;
constexpr double kSwayScale = 0.1, kSwayScalePeriod = 150, kSwayDegrees = 12, kSwayRotationPeriod = 600;
// The letter drop.
constexpr const char* kCircle = "images/green_circle.png";
constexpr float kLetterFontSize = 30;
constexpr double kLetterEveryMs = 1000, kLetterFallMs = 500;
constexpr double kWordAfterLastLetterMs = 1500, kLeadInAfterWordMs = 300;
// Swipe paging: how far the finger must travel sideways.
constexpr float kSwipeTravel = 100;

class scr_vocabulary : public AppScene, public CardHost {
public:
    explicit scr_vocabulary(App& a)
        : AppScene(a), cardLayer_(std::make_shared<engine::Group>()), exercise_(a, *this) {}

    // ---- showing and hiding ----

    void show(engine::Phase phase, const engine::SceneParams& params) override {
        if (phase != engine::Phase::Will) {
            cardLayer_->alpha = 1;
            return;
        }
        view().clear();  // one set of screen elements, whatever the number of visits
        readCategoryAndList(params);
        buildScreenElements();
        eng.console.line("vocabulary :" + std::to_string(listLength(list_)));
        eng.audio.pause(engine::kMusicChannel);  // the menu music stays quiet here
        exercise_.reset();
        exercise_.setUpSparks();
        showFirstCard();
        exercise_.startCompletionCheck();
        listenForSwipes();
    }

    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Will) leave();
    }

    void destroy() override { leave(); }

    // ---- the card ----

    // The current item's picture, swaying on the card layer; the card is not ready from here on.
    void display_photos() {
        cardReady_ = false;
        Card& card = *card_;
        const float W = app.W(), H = app.H();
        card.photo =
            app.newButton(*cardLayer_, card.picture(), "", kPhotoSize, kPhotoSize, W / 2,
                          H / 2 - kPhotoAboveMiddle, [this](engine::ImageButton&) { onPhotoReleased(); });
        card.photo->name = card.word;
        card.photo->number = card.hasCry() ? 1 : 0;
        std::weak_ptr<engine::ImageButton> photo = card.photo;
        eng.clock.onFrame(
            [photo](double now, double) {
                if (auto p = photo.lock()) {
                    float s = static_cast<float>(1 + kSwayScale * std::sin(now / kSwayScalePeriod));
                    p->xScale = p->yScale = s;
                    p->rotation = static_cast<float>(kSwayDegrees * std::sin(now / kSwayRotationPeriod));
                }
            },
            card.owner());
    }

    // The title: the word as stored and its translation for the interface language.
    void display_local_description() {
        Card& card = *card_;
        std::string title = itemEnglish(card.item) + " " + itemTranslation(card.item, app.lang());
        card.title = eng.newText(*cardLayer_, title, app.W() / 2, kTitleY, app.systemFont(kTitleFontSize),
                                 {1, 1, 1, 1});
    }

    // The letter slots, then one letter a second dropping into its slot with its sound, then the word.
    void display_vocabulary_text(const std::string& word) {
        Card& card = *card_;
        const int n = static_cast<int>(word.size());
        const SlotGeometry g = slotGeometry(n, app.W(), app.H());
        card.slots.clear();
        for (int i = 1; i <= n; ++i) {
            LetterSlot slot;
            slot.letter = word[static_cast<size_t>(i - 1)];
            slot.x = g.x(i);
            slot.y = g.y;
            slot.circle = eng.newImage(*cardLayer_, kCircle, g.circleSize, g.circleSize, slot.x, slot.y);
            card.slots.push_back(std::move(slot));
        }
        if (n == 0) {
            eng.console.line("scr_vocabulary: item " + std::to_string(card.position) +
                             " has no word to spell");
            eng.clock.after(
                kWordAfterLastLetterMs, [this] { cardReady_ = true; }, card.owner());
            return;
        }
        eng.clock.every(
            kLetterEveryMs, n, [this] { dropLetter(eng.clock.firing()); }, card.owner());
    }

    // Moves to the next ("RIGHT") or previous ("LEFT") item, wrapping round at both ends.
    void onTouchLeftRight(std::string_view direction) override {
        const int length = listLength(list_);
        if (length == 0) return;
        int& position = app.myapp.img_index;
        if (direction == "RIGHT") {
            position = position >= length ? 1 : position + 1;
        } else {
            position = position <= 1 ? length : position - 1;
        }
        dropCard();
        exercise_.reset();
        if (const auto* item = itemAt(list_, position); item && itemHasCry(*item))
            eng.audio.playFile(cryFile(itemWord(*item)));
        buildCard();
        exercise_.showKeyboard(false);
        eng.tweens.cancelOwner(owner());
        exercise_.clearLeftovers();
    }

    // ---- CardHost ----

    Card* currentCard() override { return card_.get(); }
    engine::Group& cardLayer() override { return *cardLayer_; }
    engine::Owner screenOwner() const override { return owner(); }
    engine::ParticleSystem& screenParticles() override { return particles(); }

private:
    // The category and its list, decoded afresh at every showing.
    void readCategoryAndList(const engine::SceneParams& params) {
        category_ = descriptorFromParams(params);
        if (!category_) {
            eng.console.line("scr_vocabulary: no category in the screen parameters; showing animals");
            category_ = &categoryDescriptors().front();
        }
        list_ = readVocabularyList(app.util, eng.console, category_->cate_type);
    }

    // The card at the stored position (its cry, if any, was played by the grid), with the keyboard hidden.
    void showFirstCard() {
        eng.stage.overlay->insertObject(cardLayer_);
        followTheScreensFade();
        if (listLength(list_) > 0 && !itemAt(list_, app.myapp.img_index)) {
            eng.console.line("scr_vocabulary: position " + std::to_string(app.myapp.img_index) +
                             " is not in the list; showing item 1");
            app.myapp.img_index = 1;
        }
        buildCard();
        exercise_.showKeyboard(false);
    }

    // The card stays out of the screen's slide, but it fades in with it: a card drawn at full strength over
    // the grid that is still fading out would stand alone on the wrong screen.
    void followTheScreensFade() {
        cardLayer_->alpha = 0;  // the screen starts its fade from nothing once this showing returns
        eng.clock.onFrame([this](double, double) { cardLayer_->alpha = view().alpha; }, owner());
    }

    void buildScreenElements() {
        const float W = app.W(), H = app.H();
        auto background = eng.newImage(view(), backgroundFor(category_->cate_type), W, H, W / 2, H / 2);
        background->alpha = kBackgroundAlpha;
        background->onTouch = [this](const engine::TouchEvent& e) { return onBackgroundTouch(e); };
        newHomeButton(app, view(), kHomeX, kHomeY, [this] { onHomeReleased(); });
        eng.newImage(view(), kTitlePanel, kTitleW, kTitleH, W / 2, kTitleY);
        exercise_.buildHintButton(view());
        app.newButton(view(), kEnglishButton, kEnglishButton, kEnglishSize, kEnglishSize, W - kEnglishRight,
                      kEnglishY, [this](engine::ImageButton&) { onEnglishReleased(); });
        exercise_.buildKeyboardAndFaces(view());
    }

    // A card for the current position: picture, letters, title. Nothing at all when the list is empty.
    void buildCard() {
        const auto* item = itemAt(list_, app.myapp.img_index);
        if (!item) {
            eng.console.line("scr_vocabulary: the " + category_->cate_type +
                             " list is empty; there is no card to show");
            cardReady_ = true;
            return;
        }
        card_ = std::make_unique<Card>(*category_, app.myapp.img_index, *item);
        app.learning().report({learning::EventKind::CardSeen, card_->learningId()});
        display_photos();
        display_vocabulary_text(card_->word);
        display_local_description();
    }

    // Cancels every step of the current card not yet run and empties the card layer.
    void dropCard() {
        if (card_) {
            eng.clock.cancelOwner(card_->owner());
            eng.tweens.cancelOwner(card_->owner());
        }
        cardLayer_->clear();
        card_.reset();
    }

    void dropLetter(int i) {
        Card& card = *card_;
        LetterSlot* slot = card.slot(i);
        if (!slot) return;
        eng.audio.playFile(letterSoundFile(slot->letter));
        slot->text = eng.newText(*cardLayer_, std::string(1, slot->letter), slot->x, 0,
                                 app.systemFont(kLetterFontSize), {0, 0, 0, 1});
        slot->text->number = i;
        slot->text->name = std::string(1, slot->letter);
        slot->completed = false;
        eng.tweens.to(slot->text, TweenTarget{.y = slot->y}, kLetterFallMs, Easing::InOutQuad, {},
                      card.owner());
        if (i == card.letterCount())
            eng.clock.after(
                kWordAfterLastLetterMs, [this] { endOfDrop(); }, card.owner());
    }

    void endOfDrop() {
        Card& card = *card_;
        eng.audio.playFile(card.wordSound());
        app.learning().report({learning::EventKind::LettersHeard, card.learningId(), 0, card.letterCount()});
        cardReady_ = true;
        eng.clock.after(
            kLeadInAfterWordMs, [this] { exercise_.leadIn(*card_); }, card.owner());
    }

    // Everything the showing started stops at once, sparks and swipe listener included; the screen
    // elements stay.
    void leave() {
        app.learning().save();
        endOwned();
        dropCard();
        cardLayer_->removeSelf();
        exercise_.stop();
        backgroundDown_.reset();
    }

    // ---- handlers ----

    void onPhotoReleased() {
        if (!card_) return;
        if (category_->cate_type == "animals" && card_->hasCry()) {
            eng.console.line("animals sound load");
            eng.audio.playFile(card_->cry());
        } else {
            eng.audio.playFile(card_->wordSound());
        }
    }

    void onEnglishReleased() {
        if (card_) eng.audio.playFile(card_->wordSound());
    }

    void onHomeReleased() {
        if (!cardReady_) return;
        eng.scenes.gotoScene(category_->home_screen, slideLeft());
    }

    // Swipe paging: a stroke that began on the background (which lets every touch through to the stroke
    // recogniser) and went far enough sideways moves to the previous or next card, once the recogniser,
    // which hears the release before this listener, has named it.
    bool onBackgroundTouch(const engine::TouchEvent& e) {
        if (e.phase == engine::TouchPhase::Began) backgroundDown_ = engine::Vec2{e.xStart, e.yStart};
        return false;
    }

    void listenForSwipes() {
        app.gesture();
        eng.input.addUnconsumedListener([this](const engine::TouchEvent& e) { onUnconsumedTouch(e); },
                                        owner());
    }

    void onUnconsumedTouch(const engine::TouchEvent& e) {
        if (e.phase != engine::TouchPhase::Ended && e.phase != engine::TouchPhase::Cancelled) return;
        std::optional<engine::Vec2> down = backgroundDown_;
        backgroundDown_.reset();
        if (e.phase != engine::TouchPhase::Ended || !down || down->x != e.xStart || down->y != e.yStart)
            return;
        if (!cardReady_ || std::abs(e.x - e.xStart) <= kSwipeTravel) return;
        const std::string& sign = app.gesture().GestureResult();
        if (sign == "SwipeL") {
            onTouchLeftRight("LEFT");
        } else if (sign == "SwipeR") {
            onTouchLeftRight("RIGHT");
        }
    }

    const CategoryDescriptor* category_ = nullptr;
    nlohmann::json list_ = nlohmann::json::array();
    bool cardReady_ = false;
    std::unique_ptr<Card> card_;
    engine::GroupPtr cardLayer_;
    SpellingExercise exercise_;
    std::optional<engine::Vec2> backgroundDown_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_vocabulary(App& app) { return std::make_unique<scr_vocabulary>(app); }

}  // namespace wordlark
