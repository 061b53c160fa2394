// The quiz round screen: a timed picture-match round for one category. The header shows the clock and the
// score, a traffic light counts down, then each question shows four pictures and a word; a bomb's fuse
// burns with the clock and a rocket flies for a high score. The home button works once the round is over.
// For children who cannot read yet, the question's word is spoken when it appears and whenever the word
// bar is touched (the setting speak_quiz_words turns this off); the round's timing does not change.
//
// Opened with {"review": true} instead of a category, the same round asks the child's review: the words
// the learning record finds due, across the three categories, then a few seen on cards but never asked,
// then the other met words soonest due (words never met only when too few are met); each question's
// pictures come from its word's own category. Every answer, and the clock running out on a question, is
// reported to the learning record.
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "app/app.h"
#include "app/category.h"
#include "effects/quiz_effects.h"
#include "learning/rules.h"
#include "quiz/question_builder.h"
#include "quiz/quiz_round.h"
#include "quiz/quiz_words.h"
#include "screens/home_button.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

using quiz::Cue;
using quiz::Question;

constexpr float kBackgroundAlpha = 0.7f;
constexpr engine::Color kBlack{0, 0, 0, 1};

constexpr float kHomeRight = 35, kHomeBottom = 50;
// When the round cannot be played the home button comes to the middle, under the sad face, twice its size
// and breathing like the menu's buttons: scale 2 x (1 + 0.1 sin(t / 150)).
constexpr float kWayHomeBelowMiddle = 90, kWayHomeScale = 2;
constexpr double kWayHomeBreath = 0.1, kWayHomeBreathDivisor = 150;

constexpr const char* kPanel = "images/wood_panel.png";
constexpr float kPanelW = 350, kPanelH = 60, kHeaderY = 90;
constexpr const char* kTimer = "images/timer_img.png";
constexpr float kTimerW = 50, kTimerH = 60;
constexpr float kClockTextY = 97, kClockTextSize = 20;
constexpr float kScoreRight = 70, kScoreTextSize = 22;

constexpr std::array<const char*, 3> kLights = {"images/red_light.png", "images/yellow_light.png",
                                                "images/green_light.png"};
constexpr float kLightW = 250, kLightH = 54, kLightRight = 80, kLightY = 150;

// Slots 1 to 4: upper left, upper right, lower left, lower right.
constexpr float kPictureSize = 130, kSlotDx = 70;
constexpr std::array<float, 2> kSlotRows = {200, 340};
constexpr const char* kWordBar = "images/yellow_bar.png";
constexpr float kWordBarW = 300, kWordBarH = 50, kWordY = 440, kWordSize = 40;

// A word without a picture of its own shows on a neutral card.
constexpr const char* kPlaceholderCard = "images/placeholder_card.png";
constexpr float kCardWordSize = 22, kCardWordMaxWidth = 116,
                kCardWordDy = 44;  // under the card's picture sign

constexpr const char* kTick = "music/tick.mp3";
constexpr const char* kVictory = "music/victory.mp3";
constexpr const char* kFailure = "music/failure.mp3";

constexpr const char* kMainMenu = "scene_play";
constexpr const char* kReviewBackground = "images/bg.png";

class scr_match_photo : public AppScene, private quiz::QuizRequests {
public:
    explicit scr_match_photo(App& a)
        : AppScene(a),
          questionLayer_(std::make_shared<engine::Group>()),
          effectsLayer_(std::make_shared<engine::Group>()),
          rocketLayer_(std::make_shared<engine::Group>()),
          effects_(a.engine(), particles(), *effectsLayer_, *rocketLayer_, owner()),
          round_(*this, store_, eng.clock, eng.console, owner()) {}

    ~scr_match_photo() override { removeLayers(); }

    // ---- Build ----------------------------------------------------------------------------------------

    void create(const engine::SceneParams& params) override {
        const float W = app.W(), H = app.H();
        app.seedRandom();
        for (const auto& layer : {questionLayer_, effectsLayer_, rocketLayer_})
            eng.stage.overlay->insertObject(layer);

        const CategoryDescriptor* category = descriptorFromParams(params);
        std::string cate_type = category ? category->cate_type : std::string();
        review_ = !category && params.is_object() && params.value("review", false);
        if (review_) {
            auto bg = eng.newImage(view(), kReviewBackground, W, H, W / 2, H / 2);
            bg->alpha = kBackgroundAlpha;
        }
        if (category) {
            auto bg = eng.newImage(view(), backgroundFor(cate_type), W, H, W / 2, H / 2);
            bg->alpha = kBackgroundAlpha;
            image_path_ = category->image_path;
            learningCategory_ = learning::categoryOf(cate_type);
            if (app.settings().speakQuizWords && app.childSettings().speakQuizWords) category_ = *category;
        }

        home_ = newHomeButton(app, view(), W - kHomeRight, H - kHomeBottom, [this] { onHome(); });
        eng.newImage(view(), kPanel, kPanelW, kPanelH, W / 2, kHeaderY);
        // The grown-ups may give the child more time, or none on the clock.
        const int clockSeconds = app.childSettings().quizClockSeconds;
        round_.setClockSeconds(clockSeconds);
        auto timer = eng.newImage(view(), kTimer, kTimerW, kTimerH, W / 2, kHeaderY);
        gameTimeText_ =
            eng.newText(view(), std::to_string(clockSeconds > 0 ? clockSeconds : quiz::kClockSeconds), W / 2,
                        kClockTextY, app.boldFont(kClockTextSize), kBlack);
        timer->visible = gameTimeText_->visible = clockSeconds > 0;
        scoreText_ =
            eng.newText(view(), "0", W - kScoreRight, kHeaderY, app.boldFont(kScoreTextSize), kBlack);

        store_ = quiz::QuestionStore(&app.myapp.db);
        if (review_) {
            round_.use_questions(reviewQuestions(), "review");
        } else if (category) {
            std::string file = listFileFor(cate_type);
            auto words =
                quiz::quizWords(readVocabularyList(app.util, eng.console, cate_type), file, eng.console);
            round_.make_questions(words, cate_type, eng.rng);
        } else {
            eng.console.line("quiz: the screen was opened without a known category; the round ends at once");
        }

        for (size_t i = 0; i < kLights.size(); ++i) {
            lights_[i] = eng.newImage(view(), kLights[i], kLightW, kLightH, W - kLightRight, kLightY);
            lights_[i]->visible = false;
        }

        setUpEffects();
        round_.playing_game();
    }

    // ---- Show -----------------------------------------------------------------------------------------

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase == engine::Phase::Will) eng.scenes.removeHidden();
    }

    // ---- Hide and destroy -----------------------------------------------------------------------------

    // A round is played once; the main menu, the only way out, removes this screen once it has slid away,
    // so the next visit from the hub builds a new one.
    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Did) leave();
    }

    void destroy() override {
        leave();
        removeLayers();
    }

private:
    void setUpEffects() {
        effects_.setup_effects();
        // Prepared as the effects define it, but no rule of the round sets it off.
        effects_.prepareGroundExplosion();
    }

    // Stops everything still pending, empties the layers and removes every particle.
    void leave() {
        app.learning().save();
        round_.cancelPending();
        effects_.cancelPending();
        endOwned();
        for (const auto& layer : {questionLayer_, effectsLayer_, rocketLayer_})
            utility::CleanGroup(layer.get());
        slots_ = {};
    }

    // The review's ten questions, as learning::pickReview orders them; the other pictures of each from the
    // answer's own category.
    std::vector<quiz::Question> reviewQuestions() {
        std::vector<learning::WordId> all;
        std::map<std::string, std::vector<std::string>> byCategory;
        for (const auto& d : categoryDescriptors()) {
            const std::string category = learning::categoryOf(d.cate_type);
            auto words = quiz::quizWords(readVocabularyList(app.util, eng.console, d.cate_type),
                                         listFileFor(d.cate_type), eng.console);
            for (auto& w : words) {
                w = quiz::lowerLetters(w);
                all.push_back({category, w});
            }
            byCategory[category] = std::move(words);
        }
        auto& record = app.learning();
        auto picked =
            learning::pickReview(record.words(), all, record.now(), eng.rng, quiz::kQuestionsPerRound);
        std::vector<quiz::AskedWord> asked;
        for (const auto& id : picked) {
            if (!byCategory.count(id.category)) continue;
            asked.push_back({id.word, byCategory[id.category]});
            askedIn_[id.word] = id.category;
        }
        return quiz::drawQuestionsFor(asked, eng.rng);
    }

    // The category a word asked in this round belongs to, as the learning record names it.
    std::string categoryAsked(const std::string& word) const {
        if (!review_) return learningCategory_;
        auto it = askedIn_.find(word);
        return it == askedIn_.end() ? std::string() : it->second;
    }

    // The descriptor whose pictures and spoken words the question of `answer` uses.
    const CategoryDescriptor* descriptorAsked(const std::string& answer) const {
        if (!review_) return nullptr;
        return descriptorFor(learning::cateTypeOf(categoryAsked(answer)));
    }

    void answered(const std::string& answer, quiz::AnswerOutcome outcome, double msTaken) override {
        using learning::EventKind;
        const EventKind kind = outcome == quiz::AnswerOutcome::Right   ? EventKind::QuizRight
                               : outcome == quiz::AnswerOutcome::Wrong ? EventKind::QuizWrong
                                                                       : EventKind::QuizTimeout;
        app.learning().report({kind, {categoryAsked(answer), answer}, static_cast<int>(msTaken), 0});
    }

    void removeLayers() {
        for (const auto& layer : {questionLayer_, effectsLayer_, rocketLayer_}) {
            utility::CleanGroup(layer.get());
            layer->removeSelf();
        }
    }

    // ---- Handlers -------------------------------------------------------------------------------------

    void onHome() {
        if (!round_.state().round_over) return;
        eng.scenes.gotoScene(kMainMenu, slideLeft());
    }

    // ---- What the round asks for ----------------------------------------------------------------------

    void showLight(int step) override {
        // Step 3 is red, 2 yellow, 1 green.
        int index = quiz::kCountdownSteps - step;
        if (index >= 0 && index < static_cast<int>(lights_.size()) && lights_[static_cast<size_t>(index)])
            lights_[static_cast<size_t>(index)]->visible = true;
    }

    void hideLights() override {
        for (auto& light : lights_)
            if (light) light->visible = false;
    }

    void showQuestion(const Question& q) override {
        const float W = app.W();
        if (const CategoryDescriptor* d = descriptorAsked(q.answer)) {
            image_path_ = d->image_path;
            if (app.settings().speakQuizWords) category_ = *d;
        }
        utility::CleanGroup(questionLayer_.get());
        for (size_t s = 0; s < q.words.size(); ++s) {
            float x = W / 2 + (s % 2 == 0 ? -kSlotDx : kSlotDx);
            float y = kSlotRows[s / 2];
            slots_[s] = {q.words[s], x, y};
            addPicture(q.words[s], x, y);
        }
        addWordBar(q.answer, W / 2, kWordY);
        eng.newText(*questionLayer_, q.answer + "?", W / 2, kWordY, app.boldFont(kWordSize), kBlack);
        sayWord(q.answer);
    }

    // The bar under the word. When the words are spoken, a finger put on it (or on the word, which lies
    // on it and takes no touches) says the word again; the bar keeps that touch until it ends. On a small
    // screen the bar's end lies over the home button: there the touch is the home button's.
    void addWordBar(const std::string& word, float x, float y) {
        auto bar = eng.newImage(*questionLayer_, kWordBar, kWordBarW, kWordBarH, x, y);
        if (!category_) return;
        engine::Image* self = bar.get();
        bar->onTouch = [this, self, word](const engine::TouchEvent& e) {
            if (e.phase == engine::TouchPhase::Began) {
                if (home_ && home_->covers(e.x, e.y)) return false;
                eng.input.setFocus(self, e.id);
                sayWord(word);
                return true;
            }
            // only a touch that began here is the bar's to use
            bool mine = eng.input.focus(e.id) == self;
            if (mine && (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled))
                eng.input.setFocus(nullptr, e.id);
            return mine;
        };
    }

    void sayWord(const std::string& word) {
        if (category_) eng.audio.playFile(wordSoundFile(*category_, word));
    }

    // A picture button that reports its word: every touch event to the console, the release as an answer.
    void addPicture(const std::string& word, float x, float y) {
        std::string picture = image_path_ + word + ".png";
        bool missing = !eng.renderer.pictureExists(picture);
        engine::ImageButton::Options o;
        o.picture = missing ? kPlaceholderCard : picture;
        o.width = kPictureSize;
        o.height = kPictureSize;
        o.onEvent = [this, word](engine::ImageButton&, const engine::TouchEvent&) {
            round_.onPictureTouch(word);
        };
        o.onRelease = [this, word](engine::ImageButton&) { round_.on_answer(word); };
        auto button = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(o));
        button->x = x;
        button->y = y;
        button->name = word;
        questionLayer_->insertObject(button);
        if (missing) {
            eng.console.line("quiz: no picture " + picture + "; showing the word on a card");
            // Inside the button, so a touch on the word is a touch on the card.
            auto text = eng.newText(*button, word, 0, kCardWordDy, app.boldFont(kCardWordSize), kBlack);
            if (text->width > kCardWordMaxWidth)
                text->xScale = text->yScale = kCardWordMaxWidth / text->width;
        }
    }

    void showGameTime(int seconds) override { gameTimeText_->setText(std::to_string(seconds)); }
    void show_score(int score) override { scoreText_->setText(std::to_string(score)); }

    void light_fuse() override { effects_.light_fuse(); }
    void burn_fuse() override { effects_.burn_fuse(); }
    void stop_fuse() override { effects_.stop_fuse(); }
    void hide_bomb() override { effects_.hide_bomb(); }
    void launch_rocket() override { effects_.launch_rocket(); }
    void show_face(bool happy) override { effects_.show_face(happy); }

    void showWayHome() override {
        effects_.show_lasting_sad_face();
        if (!home_) return;
        home_->x = app.W() / 2;
        home_->y = app.H() / 2 + kWayHomeBelowMiddle;
        std::weak_ptr<engine::ImageButton> home = home_;
        eng.clock.onFrame(
            [home](double now, double) {
                if (auto b = home.lock())
                    b->xScale = b->yScale = static_cast<float>(
                        kWayHomeScale * (1 + kWayHomeBreath * std::sin(now / kWayHomeBreathDivisor)));
            },
            owner());
    }

    void show_score_popup(const std::string& word) override {
        for (const auto& slot : slots_)
            if (slot && slot->word == word) {
                effects_.show_score_popup(slot->x, slot->y);
                return;
            }
    }

    void play(Cue cue) override {
        switch (cue) {
            case Cue::Good:
                eng.audio.play(app.myapp.sounds.good);
                break;
            case Cue::Bad:
                eng.audio.play(app.myapp.sounds.bad);
                break;
            case Cue::Tick:
                eng.audio.playFile(kTick);
                break;
            case Cue::Victory:
                eng.audio.playFile(kVictory);
                break;
            case Cue::Failure:
                eng.audio.playFile(kFailure);
                break;
        }
    }

    struct Slot {
        std::string word;
        float x, y;
    };

    engine::GroupPtr questionLayer_, effectsLayer_, rocketLayer_;
    QuizEffects effects_;
    quiz::QuestionStore store_;
    quiz::QuizRound round_;
    std::string image_path_;
    bool review_ = false;
    std::string learningCategory_;                // of a category round
    std::map<std::string, std::string> askedIn_;  // review round: word -> its category
    std::optional<CategoryDescriptor> category_;  // set when the question words are spoken
    std::shared_ptr<engine::ImageButton> home_;
    std::shared_ptr<engine::Text> gameTimeText_, scoreText_;
    std::array<std::shared_ptr<engine::Image>, 3> lights_;
    std::array<std::optional<Slot>, quiz::kPicturesPerQuestion> slots_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scr_match_photo(App& app) {
    return std::make_unique<scr_match_photo>(app);
}

}  // namespace wordlark
