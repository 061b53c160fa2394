// The quiz round screen, driven through the whole app: countdown, questions, answers, the ends of the round,
// the home button and what is left after leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/app.h"
#include "app/category.h"
#include "engine/widgets/image_button.h"
#include "quiz/question_store.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace wordlark::testing {
namespace {

constexpr const char* kPlaceholder = "images/placeholder_card.png";
constexpr const char* kLights[] = {"images/red_light.png", "images/yellow_light.png", "images/green_light.png"};

class QuizScreen : public ::testing::Test {
protected:
    void boot(FixtureContent content = {}) {
        resources_ = writeResourceFixture(res_.path() + "/assets", content);
        // The shipped sounds, so that what the round plays can be heard in the recording.
        std::filesystem::copy(Harness::sourceDir() + "/assets/music", resources_ + "/music", std::filesystem::copy_options::recursive);
        h_ = std::make_unique<Harness>(HarnessOptions{.resourceDir = resources_});
        ASSERT_TRUE(h_->waitForScene("scene_play"));
    }
    // Opens the quiz as the hub does; time 0 of the round is the moment of the call.
    void open(const std::string& cate_type = "animals") {
        h().eng().scenes.gotoScene("scr_match_photo", {engine::Transition::CrossFade, 250, toParams(*descriptorFor(cate_type))});
        start_ = h().now();
    }
    // Runs until `ms` after the quiz was opened.
    void at(double ms) { h().advance(start_ + ms - h().now()); }

    Harness& h() { return *h_; }
    float W() { return h().app().W(); }
    float H() { return h().app().H(); }

    // The picture buttons of the question on screen, in slot order.
    std::vector<engine::ImageButton*> pictures() {
        std::vector<engine::ImageButton*> out;
        h().eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
            if (auto* b = dynamic_cast<engine::ImageButton*>(&o); b && !b->name.empty() && b->effectivelyVisible()) out.push_back(b);
        });
        return out;
    }
    // The word under the pictures, without its "?".
    std::string shownWord() {
        for (auto* t : h().allTexts())
            if (!t->text().empty() && t->text().back() == '?') return t->text().substr(0, t->text().size() - 1);
        return {};
    }
    engine::ImageButton* picture(bool right) {
        std::string word = shownWord();
        for (auto* b : pictures())
            if ((b->name == word) == right) return b;
        return nullptr;
    }
    void tapPicture(bool right) {
        auto* b = picture(right);
        ASSERT_TRUE(b) << "no picture on screen";
        auto c = h().centre(*b);
        h().tap(c.x, c.y);
    }
    void tapHome() { h().tap(W() - 35, H() - 50); }
    bool leftForMenu() { return h().waitForScene("scene_play", 400); }
    // Question `n` as the round stored it.
    quiz::Question row(int n) {
        auto q = quiz::QuestionStore(&h().app().myapp.db).fetch(n);
        return q ? *q : quiz::Question{};
    }
    bool visible(const std::string& picture) { return h().findPicture(picture) != nullptr; }
    // The header texts, found by their places.
    std::string textAt(float x, float y) {
        for (auto* t : h().allTexts())
            if (std::abs(t->x - x) < 0.5f && std::abs(t->y - y) < 0.5f) return t->text();
        return "(none)";
    }
    std::string clock() { return textAt(W() / 2, 97); }
    std::string score() { return textAt(W() - 70, 90); }

    TempDir res_;
    std::string resources_;
    std::unique_ptr<Harness> h_;
    double start_ = 0;
};

TEST_F(QuizScreen, TrafficLightCountdownThenTheFirstQuestionAtFourSeconds) {
    boot();
    open();
    at(500);
    EXPECT_EQ(clock(), "30");
    EXPECT_EQ(score(), "0");
    for (auto* light : kLights) EXPECT_FALSE(visible(light));
    // A tap where the pictures will be counts for nothing.
    h().tap(W() / 2 - 70, 200);
    at(999);
    EXPECT_FALSE(visible(kLights[0]));
    at(1001);
    EXPECT_TRUE(visible(kLights[0]));
    EXPECT_FALSE(visible(kLights[1]));
    at(2001);
    EXPECT_TRUE(visible(kLights[0]));
    EXPECT_TRUE(visible(kLights[1]));
    EXPECT_FALSE(visible(kLights[2]));
    at(3001);
    for (auto* light : kLights) EXPECT_TRUE(visible(light));
    // Stacked red lowest, green on top: the later light covers the earlier.
    auto* red = h().findPicture(kLights[0]);
    auto* green = h().findPicture(kLights[2]);
    ASSERT_TRUE(red && green && red->parent() == green->parent());
    const auto& kids = red->parent()->children();
    auto index = [&](engine::DisplayObject* o) {
        return std::find_if(kids.begin(), kids.end(), [&](const auto& p) { return p.get() == o; }) - kids.begin();
    };
    EXPECT_LT(index(red), index(green));
    EXPECT_TRUE(pictures().empty());
    at(3999);
    EXPECT_TRUE(pictures().empty());
    at(4001);
    for (auto* light : kLights) EXPECT_FALSE(visible(light));
    ASSERT_EQ(pictures().size(), 4u);
    EXPECT_EQ(shownWord(), row(1).answer);
    EXPECT_EQ(h().findText(row(1).answer + "?")->text(), row(1).answer + "?");
    EXPECT_EQ(score(), "0") << "the early tap did not count";
    EXPECT_EQ(clock(), "30");
}

TEST_F(QuizScreen, PicturesSitInTheirSlotsAndMissingOnesShowTheWordOnACard) {
    boot();
    open();
    at(4001);
    auto pics = pictures();
    ASSERT_EQ(pics.size(), 4u);
    const quiz::Question q = row(1);
    const float xs[] = {W() / 2 - 70, W() / 2 + 70, W() / 2 - 70, W() / 2 + 70};
    const float ys[] = {200, 200, 340, 340};
    for (size_t s = 0; s < 4; ++s) {
        EXPECT_EQ(pics[s]->name, q.words[s]);
        EXPECT_FLOAT_EQ(pics[s]->x, xs[s]);
        EXPECT_FLOAT_EQ(pics[s]->y, ys[s]);
        EXPECT_FLOAT_EQ(pics[s]->width, 130);
        // The fixture has no pictures: each slot is the neutral card with its word on it.
        EXPECT_EQ(pics[s]->picture(), kPlaceholder);
        EXPECT_TRUE(h().findText(q.words[s])) << q.words[s];
    }
    EXPECT_TRUE(h().consoleHas("quiz: no picture images/animals/" + q.words[0] + ".png; showing the word on a card"));
    auto* bar = h().findPicture("images/yellow_bar.png");
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->y, 440);
}

TEST_F(QuizScreen, BackgroundFollowsTheCategory) {
    boot();
    struct Case {
        const char* cate_type;
        const char* background;
    };
    for (const Case& c : {Case{"animals", "images/bg_animal_menu3.png"}, Case{"fruits", "images/bg_fruit.png"}, Case{"food", "images/bg_food.png"}}) {
        SCOPED_TRACE(c.cate_type);
        open(c.cate_type);
        ASSERT_TRUE(h().waitForScene("scr_match_photo"));
        auto* bg = h().findPicture(c.background);
        ASSERT_TRUE(bg);
        EXPECT_FLOAT_EQ(bg->alpha, 0.7f);
        EXPECT_FLOAT_EQ(bg->width, W());
        at(4001);
        EXPECT_EQ(pictures().size(), 4u);
        // Leave through a lost round (three wrong answers), back to the menu.
        for (int i = 0; i < 3; ++i) tapPicture(false);
        h().advance(600);
        tapHome();
        ASSERT_TRUE(leftForMenu());
    }
}

TEST_F(QuizScreen, EveryTouchPhaseOnAPictureWritesTheWordAndTheAnswer) {
    boot();
    open();
    at(4001);
    auto* b = picture(false);
    ASSERT_TRUE(b);
    std::string word = b->name, answer = shownWord();
    auto c = h().centre(*b);
    h().clearConsole();
    h().press(c.x, c.y);
    h().move(c.x + 3, c.y);
    h().release(c.x + 3, c.y);
    EXPECT_EQ(h().consoleCount("t.id " + word), 3u);
    EXPECT_EQ(h().consoleCount("question_answer :" + answer), 3u);
}

TEST_F(QuizScreen, ThreeWrongAnswersEndTheRoundAndOnlyThenDoesHomeWork) {
    boot();
    open();
    at(1500);
    tapHome();
    h().advance(300);
    EXPECT_EQ(h().scene(), "scr_match_photo") << "home is ignored during the round";
    at(4001);
    size_t mark = h().soundMark();
    tapPicture(false);
    EXPECT_EQ(score(), "-100");
    h().advance(600);
    tapPicture(false);
    h().advance(600);
    tapPicture(false);
    EXPECT_EQ(score(), "-300");
    auto sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/bad.mp3"), 3);
    h().advance(450);
    tapHome();
    h().advance(200);
    EXPECT_EQ(h().scene(), "scr_match_photo") << "still playing just before the 500 ms step";
    EXPECT_TRUE(visible("images/bomb.png"));
    EXPECT_TRUE(visible("images/rope.png"));
    std::string stopped = clock();
    at(12000);
    EXPECT_EQ(clock(), stopped) << "the clock has stopped";
    EXPECT_TRUE(visible("images/bomb.png")) << "the bomb stays after an end by answer";
    EXPECT_TRUE(visible("images/rope.png"));
    EXPECT_FALSE(visible("images/rocket.png"));
    EXPECT_EQ(pictures().size(), 4u) << "the last question stays";
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

TEST_F(QuizScreen, ADoubleTapOnAWrongAnswerSkipsAQuestion) {
    boot();
    open();
    at(4001);
    tapPicture(false);
    tapPicture(false);
    h().advance(600);
    EXPECT_EQ(shownWord(), row(3).answer);
    EXPECT_EQ(score(), "-200");
}

TEST_F(QuizScreen, WithNoAnswerTheRoundTimesOutAndTheBombGoes) {
    boot();
    open();
    at(5001);
    EXPECT_EQ(clock(), "29");
    at(34001);
    EXPECT_EQ(clock(), "0");
    EXPECT_TRUE(visible("images/bomb.png"));
    size_t mark = h().soundMark();
    at(34950);
    tapHome();  // released 33 ms later, still before the time-out
    EXPECT_EQ(h().scene(), "scr_match_photo");
    at(35001);
    EXPECT_FALSE(visible("images/bomb.png"));
    EXPECT_FALSE(visible("images/rope.png"));
    EXPECT_FALSE(visible("images/rocket.png"));
    auto sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/failure.mp3"), 1);
    EXPECT_EQ(pictures().size(), 4u);
    // Taps on the pictures change nothing now.
    tapPicture(true);
    tapPicture(false);
    h().advance(600);
    EXPECT_EQ(score(), "0");
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

struct RocketCase {
    const char* name;
    int right;
    bool rocket;
};

class QuizRocket : public QuizScreen, public ::testing::WithParamInterface<RocketCase> {};

TEST_P(QuizRocket, FlysAtFiveHundredAndNotBelow) {
    boot();
    open();
    at(4001);
    size_t mark = h().soundMark();
    for (int i = 0; i < GetParam().right; ++i) {
        tapPicture(true);
        h().advance(600);
    }
    EXPECT_EQ(score(), std::to_string(100 * GetParam().right));
    auto sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/claphand.mp3"), GetParam().right);
    at(35001);
    EXPECT_EQ(visible("images/rocket.png"), GetParam().rocket);
    sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/victory.mp3"), GetParam().rocket ? 1 : 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/failure.mp3"), GetParam().rocket ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Scores, QuizRocket,
                         ::testing::Values(RocketCase{"ExactlyFiveHundred", 5, true}, RocketCase{"FourHundred", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuizScreen, AnAnswerEarlyInTheZeroSecondEndsTheRoundWithoutATimeOut) {
    boot();
    open();
    at(34100);
    ASSERT_EQ(clock(), "0");
    tapPicture(false);
    at(34700);
    at(36000);
    EXPECT_TRUE(visible("images/bomb.png")) << "ended by answer: no time-out came";
    EXPECT_TRUE(visible("images/rope.png"));
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

TEST_F(QuizScreen, NothingOfTheQuizRemainsOnTheMainMenu) {
    boot();
    open();
    at(4001);
    for (int i = 0; i < 5; ++i) {
        tapPicture(true);
        h().advance(600);
    }
    at(35001);
    tapHome();  // the rocket has launched; its stop at 2000 ms is still pending
    ASSERT_TRUE(leftForMenu());
    h().advance(3000);
    for (const char* p : {"images/rocket.png", "images/bomb.png", "images/rope.png", "images/face_happy.png", "images/face_sad.png",
                          "images/yellow_bar.png", kPlaceholder})
        EXPECT_FALSE(h().findPicture(p, false)) << p;
    EXPECT_TRUE(pictures().empty());
    auto& particles = h().eng().particles();
    for (const char* e : {"SparkEmitter", "SmokeEmitter", "rocket"}) EXPECT_FALSE(particles.hasEmitter(e)) << e;
    for (const char* p : {"Sparks", "Smoke", "JetFlame", "JetSmoke"}) EXPECT_FALSE(particles.hasPreset(p)) << p;
    size_t leftInOverlay = 0;
    h().eng().stage.overlay->forEach([&](engine::DisplayObject& o) { leftInOverlay += !o.isGroup(); });
    EXPECT_EQ(leftInOverlay, 0u);
    EXPECT_FALSE(h().eng().scenes.exists("scr_match_photo")) << "a new visit builds a new round";
}

TEST_F(QuizScreen, AListTooShortEndsTheRoundAtOnceAndHomeWorks) {
    FixtureContent content;
    content.foodCount = 7;
    boot(content);
    open("food");
    EXPECT_TRUE(h().consoleHas("quiz: the food list has 7 usable words, 10 are needed; the round ends at once"));
    at(6000);
    EXPECT_TRUE(pictures().empty());
    for (auto* light : kLights) EXPECT_FALSE(visible(light));
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

TEST_F(QuizScreen, WithoutAQuizDatabaseTheRoundEndsAtOnceAndHomeWorks) {
    FixtureContent content;
    content.withDatabase = false;
    boot(content);
    open("fruits");
    EXPECT_TRUE(h().consoleHasPrefix("quiz: the question table photo_query cannot be used"));
    at(6000);
    EXPECT_TRUE(pictures().empty());
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

TEST_F(QuizScreen, CountdownAndClockTick) {
    boot();
    open();
    size_t mark = h().soundMark();
    at(6001);
    auto sounds = h().sounds(mark);
    // Three countdown steps and two clock ticks.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/tick.mp3"), 5);
}

}  // namespace
}  // namespace wordlark::testing
