// The quiz round screen, driven through the whole app: countdown, questions, answers, the ends of the round,
// the home button and what is left after leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/category.h"
#include "engine/widgets/image_button.h"
#include "quiz/question_store.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace wordlark::testing {
namespace {

constexpr const char* kPlaceholder = "images/placeholder_card.png";
// In the order they light up: the light at index i comes on i + 1 seconds after the quiz is
// opened.
constexpr const char* kLights[] = {"images/red_light.png", "images/yellow_light.png",
                                   "images/green_light.png"};

// Drives the app from the outside with taps and a simulated clock, and reads back what is on
// screen, in the sound record and on the console. Each test calls boot() itself, because the
// content has to be written before the app starts, and then open() to start a round.
class QuizScreen : public ::testing::Test {
protected:
    // Starts a fresh app on freshly written resources and may be called again within a test. The
    // old harness goes first, so that no running app still uses the folder being deleted. The
    // ASSERT at the end returns from the function it stands in, which is why this helper is void.
    void boot(FixtureContent content = {}, bool speakQuizWords = true) {
        h_.reset();
        std::filesystem::remove_all(res_.path() + "/assets");
        resources_ = writeResourceFixture(res_.path() + "/assets", content);
        // The shipped sounds, so that what the round plays can be heard in the recording.
        std::filesystem::copy(
            Harness::sourceDir() + "/assets/music", resources_ + "/music",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        // A real spoken word under every animal's name.
        std::filesystem::create_directories(resources_ + "/english/animal");
        // The names are read from the fixture just written, so the sound files match whatever
        // words it holds. They are all copies of one recording; only the file name tells them
        // apart.
        std::ifstream in(resources_ + "/animals.json");
        for (const auto& item : nlohmann::json::parse(in)) {
            std::string word = item.value("en", "");
            // tolower is undefined for negative values, which a plain char may hold, hence the
            // step through unsigned char.
            for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            std::filesystem::copy_file(Harness::sourceDir() + "/assets/english/animal/dog.mp3",
                                       resources_ + "/english/animal/" + word + ".mp3",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        h_ = std::make_unique<Harness>(
            HarnessOptions{.resourceDir = resources_, .speakQuizWords = speakQuizWords});
        ASSERT_TRUE(h_->waitForScene("scene_play"));
    }
    // Opens the quiz as the hub does; time 0 of the round is the moment of the call.
    void open(const std::string& cate_type = "animals") {
        h().eng().scenes.gotoScene("scr_match_photo",
                                   {engine::Transition::CrossFade, 250, toParams(*descriptorFor(cate_type))});
        // Taken without advancing the clock after the call, so the scene's cross-fade counts as
        // part of the round's time.
        start_ = h().now();
    }
    // Runs until `ms` after the quiz was opened.
    void at(double ms) { h().advance(start_ + ms - h().now()); }

    Harness& h() { return *h_; }
    float W() { return h().app().W(); }
    float H() { return h().app().H(); }

    // The picture buttons of the question on screen, in slot order.
    std::vector<engine::ImageButton*> pictures() {
        // Picture buttons are told from other buttons by having a name, which is their word. The
        // order is that of the walk through the overlay, so it is slot order only as long as the
        // slots are added in that order.
        std::vector<engine::ImageButton*> out;
        h().eng().stage.overlay->forEach([&](engine::DisplayObject& o) {
            if (auto* b = dynamic_cast<engine::ImageButton*>(&o);
                b && !b->name.empty() && b->effectivelyVisible())
                out.push_back(b);
        });
        return out;
    }
    // The word under the pictures, without its "?".
    std::string shownWord() {
        // The question's word is recognised by its closing question mark, which is cut off. The
        // first such text wins; with no question on screen the result is empty.
        for (auto* t : h().allTexts())
            if (!t->text().empty() && t->text().back() == '?')
                return t->text().substr(0, t->text().size() - 1);
        return {};
    }
    // Finds the first picture whose being the answer equals `right`: with false, the first slot if
    // that is wrong, otherwise the second. It returns null when no question is on screen.
    engine::ImageButton* picture(bool right) {
        std::string word = shownWord();
        for (auto* b : pictures())
            if ((b->name == word) == right) return b;
        return nullptr;
    }
    // Looks the picture up again on every call, because the question may have changed since the
    // last tap.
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
        // Questions are numbered from 1. A row that cannot be fetched comes back as an empty
        // Question, so a test then fails on its comparison and does not crash.
        auto q = quiz::QuestionStore(&h().app().myapp.db).fetch(n);
        return q ? *q : quiz::Question{};
    }
    bool visible(const std::string& picture) { return h().findPicture(picture) != nullptr; }
    // The header texts, found by their places.
    std::string textAt(float x, float y) {
        // Half a unit of tolerance absorbs rounding in the layout. The fallback is a string that
        // neither the clock nor the score can show, so a missing text cannot pass for a value.
        for (auto* t : h().allTexts())
            if (std::abs(t->x - x) < 0.5f && std::abs(t->y - y) < 0.5f) return t->text();
        return "(none)";
    }
    std::string clock() { return textAt(W() / 2, 97); }
    // The spoken words played since `mark`, as words.
    std::vector<std::string> spokenWords(size_t mark) {
        const std::string folder = "english/animal/";
        std::vector<std::string> out;
        for (const auto& f : h().sounds(mark))
            if (f.rfind(folder, 0) == 0) out.push_back(f.substr(folder.size(), f.size() - folder.size() - 4));
        return out;
    }
    std::string score() { return textAt(W() - 70, 90); }

    // Declared before the harness, so that it is destroyed after it: the app has ended by the time
    // its resource folder is deleted.
    TempDir res_;
    std::string resources_;
    std::unique_ptr<Harness> h_;
    // Harness time of the last open(). at() advances by the difference from the present, so a test
    // must ask for its times in rising order.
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
    // The pairs of times 1 ms either side of a full second pin each change to that second.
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
    // The position among the children is the drawing order, so a higher index lies on top.
    auto index = [&](engine::DisplayObject* o) {
        return std::find_if(kids.begin(), kids.end(), [&](const auto& p) { return p.get() == o; }) -
               kids.begin();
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
    // The 30 seconds start with the first question and not with the countdown, so at 4 s none has
    // been used.
    EXPECT_EQ(clock(), "30");
}

TEST_F(QuizScreen, PicturesSitInTheirSlotsAndMissingOnesShowTheWordOnACard) {
    boot();
    open();
    at(4001);
    auto pics = pictures();
    // Checked before the loop, which indexes all four.
    ASSERT_EQ(pics.size(), 4u);
    const quiz::Question q = row(1);
    // Two columns and two rows, 140 apart, filled row by row: slot 0 is top left and slot 3 bottom
    // right. At 130 wide, neighbours keep a gap of 10.
    const float xs[] = {W() / 2 - 70, W() / 2 + 70, W() / 2 - 70, W() / 2 + 70};
    const float ys[] = {200, 200, 340, 340};
    for (size_t s = 0; s < 4; ++s) {
        // Ties three things together: the stored order of the words, the names of the buttons and
        // the places on screen.
        EXPECT_EQ(pics[s]->name, q.words[s]);
        EXPECT_FLOAT_EQ(pics[s]->x, xs[s]);
        EXPECT_FLOAT_EQ(pics[s]->y, ys[s]);
        EXPECT_FLOAT_EQ(pics[s]->width, 130);
        // The fixture has no pictures: each slot is the neutral card with its word on it.
        EXPECT_EQ(pics[s]->picture(), kPlaceholder);
        EXPECT_TRUE(h().findText(q.words[s])) << q.words[s];
    }
    EXPECT_TRUE(
        h().consoleHas("quiz: no picture images/animals/" + q.words[0] + ".png; showing the word on a card"));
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
    // All three categories run in one app without a new boot, so each pass also shows that a round
    // can be opened again after the last was left.
    for (const Case& c : {Case{"animals", "images/bg_animal_menu3.png"},
                          Case{"fruits", "images/bg_fruit.png"}, Case{"food", "images/bg_food.png"}}) {
        SCOPED_TRACE(c.cate_type);
        open(c.cate_type);
        // The scene must have arrived before its background is looked for. The later at(4001)
        // still counts from open(), so this wait does not shift it.
        ASSERT_TRUE(h().waitForScene("scr_match_photo"));
        auto* bg = h().findPicture(c.background);
        ASSERT_TRUE(bg);
        EXPECT_FLOAT_EQ(bg->alpha, 0.7f);
        EXPECT_FLOAT_EQ(bg->width, W());
        at(4001);
        EXPECT_EQ(pictures().size(), 4u);
        // Leave through a lost round (three wrong answers), back to the menu.
        for (int i = 0; i < 3; ++i) tapPicture(false);
        // Lets the 500 ms step after the last answer pass; the round is over only then, and home
        // works only after that.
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
    // Copied before the touch, because the release counts as an answer and the screen moves on
    // afterwards. A wrong picture is used so that the two words differ.
    std::string word = b->name, answer = shownWord();
    auto c = h().centre(*b);
    h().clearConsole();
    // Press, move and release are the three phases, and each writes both lines, hence the counts
    // of 3. The move of 3 units stays well inside the picture, which is 130 wide.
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
    // Longer than the 500 ms step, so that the next tap meets a new question.
    h().advance(600);
    tapPicture(false);
    h().advance(600);
    tapPicture(false);
    EXPECT_EQ(score(), "-300");
    auto sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/bad.mp3"), 3);
    // The home tap falls in the last moments of play: pressed 450 ms after the third wrong answer
    // and released about 33 ms later, still short of 500.
    h().advance(450);
    tapHome();
    h().advance(200);
    EXPECT_EQ(h().scene(), "scr_match_photo") << "still playing just before the 500 ms step";
    EXPECT_TRUE(visible("images/bomb.png"));
    EXPECT_TRUE(visible("images/rope.png"));
    // The round ends a little over a second after the first question, so a clock that still ran
    // would show a clearly different number at 12 s.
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

// The platform's Back is the home button: ignored until the round is over (the screen still takes it, so
// the app is not left), then home to the menu.
TEST_F(QuizScreen, BackIsIgnoredDuringTheRoundAsHomeIsAndLeadsHomeAfterIt) {
    boot();
    open();
    at(1500);
    h().back();
    h().advance(300);
    EXPECT_EQ(h().scene(), "scr_match_photo");
    EXPECT_TRUE(h().backTaken());
    at(4001);
    for (int i = 0; i < 3; ++i) {
        tapPicture(false);
        // Sent right after each answer, the third included. That last one still comes before the
        // 500 ms step, so it too must be ignored.
        h().back();
        h().advance(600);
    }
    EXPECT_EQ(h().scene(), "scr_match_photo") << "the round ended by its third wrong answer";
    h().advance(200);
    h().back();
    EXPECT_TRUE(leftForMenu());
}

// The next question comes 500 ms after an answer, so both taps land on question 1. Each costs 100
// and each moves the round on by one, which leads from question 1 to question 3.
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
    // The clock starts at 4 s, so it shows 29 just after 5 s and 0 just after 34 s. The 0 stays
    // for one more second, and the time-out comes at 35 s.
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
    // With no answer the score is 0, below what the rocket needs, so the end sounds as a failure.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/failure.mp3"), 1);
    EXPECT_EQ(pictures().size(), 4u);
    // Taps on the pictures change nothing now.
    tapPicture(true);
    tapPicture(false);
    h().advance(600);
    // The round is over, so neither the right nor the wrong picture may move the score, even after
    // time enough for an answer's step.
    EXPECT_EQ(score(), "0");
    tapHome();
    EXPECT_TRUE(leftForMenu());
}

struct RocketCase {
    const char* name;
    // Number of right answers to give; each is worth 100 points.
    int right;
    bool rocket;
};

// Joins the fixture with a parameter, so that the same round runs once for each case listed below.
class QuizRocket : public QuizScreen, public ::testing::WithParamInterface<RocketCase> {};

TEST_P(QuizRocket, FlysAtFiveHundredAndNotBelow) {
    boot();
    open();
    at(4001);
    size_t mark = h().soundMark();
    // Even five answers at 600 ms apart take only about 3 of the 30 seconds, so the round always
    // ends by time-out, where the score decides.
    for (int i = 0; i < GetParam().right; ++i) {
        tapPicture(true);
        h().advance(600);
    }
    EXPECT_EQ(score(), std::to_string(100 * GetParam().right));
    auto sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/claphand.mp3"), GetParam().right);
    at(35001);
    EXPECT_EQ(visible("images/rocket.png"), GetParam().rocket);
    // Read again from the same mark, since the first list was taken before the round ended.
    sounds = h().sounds(mark);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/victory.mp3"), GetParam().rocket ? 1 : 0);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/failure.mp3"), GetParam().rocket ? 0 : 1);
}

// A right answer gives 100, so 500 is the limit itself and 400 is the nearest score below it that
// right answers alone can reach.
INSTANTIATE_TEST_SUITE_P(Scores, QuizRocket,
                         ::testing::Values(RocketCase{"ExactlyFiveHundred", 5, true},
                                           RocketCase{"FourHundred", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuizScreen, AnAnswerEarlyInTheZeroSecondEndsTheRoundWithoutATimeOut) {
    boot();
    open();
    at(34100);
    ASSERT_EQ(clock(), "0");
    // The answer's 500 ms step falls at about 34.6 s, ahead of the time-out due at 35 s. With the
    // clock at 0 that step ends the round, and the time-out must then not come.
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
    // Five right answers reach 500 points, so the rocket flies and its emitter, presets and timer
    // exist when the screen is left.
    for (int i = 0; i < 5; ++i) {
        tapPicture(true);
        h().advance(600);
    }
    at(35001);
    tapHome();  // the rocket has launched; its stop at 2000 ms is still pending
    ASSERT_TRUE(leftForMenu());
    // Outlasts the rocket's pending stop, so a timer that survived the leaving would have fired
    // before the checks.
    h().advance(3000);
    for (const char* p : {"images/rocket.png", "images/bomb.png", "images/rope.png", "images/face_happy.png",
                          "images/face_sad.png", "images/yellow_bar.png", kPlaceholder})
        EXPECT_FALSE(h().findPicture(p, false)) << p;
    EXPECT_TRUE(pictures().empty());
    auto& particles = h().eng().particles();
    for (const char* e : {"SparkEmitter", "SmokeEmitter", "rocket"})
        EXPECT_FALSE(particles.hasEmitter(e)) << e;
    for (const char* p : {"Sparks", "Smoke", "JetFlame", "JetSmoke"})
        EXPECT_FALSE(particles.hasPreset(p)) << p;
    size_t leftInOverlay = 0;
    // Empty groups may stay in the overlay; only things that are not groups count. Each adds 1,
    // because the bool converts to a number.
    h().eng().stage.overlay->forEach([&](engine::DisplayObject& o) { leftInOverlay += !o.isGroup(); });
    EXPECT_EQ(leftInOverlay, 0u);
    EXPECT_FALSE(h().eng().scenes.exists("scr_match_photo")) << "a new visit builds a new round";
}

TEST_F(QuizScreen, AListTooShortEndsTheRoundAtOnceAndHomeWorks) {
    FixtureContent content;
    // Three short of the 10 usable words that a round needs.
    content.foodCount = 7;
    boot(content);
    open("food");
    EXPECT_TRUE(
        h().consoleHas("quiz: the food list has 7 usable words, 10 are needed; the round ends at once"));
    // Well past 4 s, when a playable round would have shown its lights and its first question.
    at(6000);
    EXPECT_TRUE(pictures().empty());
    for (auto* light : kLights) EXPECT_FALSE(visible(light));
    ASSERT_TRUE(h().tapPicture("button/btn_home.png"));  // it came to the middle
    EXPECT_TRUE(leftForMenu());
}

TEST_F(QuizScreen, WithoutAQuizDatabaseTheRoundEndsAtOnceAndHomeWorks) {
    FixtureContent content;
    // Here the word list is long enough; it is the missing question table that stops the round.
    content.withDatabase = false;
    boot(content);
    open("fruits");
    // Only the start of the message is compared, so whatever reason follows it may vary.
    EXPECT_TRUE(h().consoleHasPrefix("quiz: the question table photo_query cannot be used"));
    at(6000);
    EXPECT_TRUE(pictures().empty());
    ASSERT_TRUE(h().tapPicture("button/btn_home.png"));  // it came to the middle
    EXPECT_TRUE(leftForMenu());
}

// A round that cannot be played does not leave the child in front of an empty screen: the failure cue
// sounds once, a sad face stays, and the home button comes to the middle, large and breathing, and leads
// home.
TEST_F(QuizScreen, ARoundThatEndsAtOnceGivesTheFailureCueAndAWayHome) {
    struct Case {
        const char* what;
        int foodCount;
        bool withDatabase;
    } cases[] = {{"a list too short", 7, true}, {"no quiz database", 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureContent content;
        content.foodCount = c.foodCount;
        content.withDatabase = c.withDatabase;
        boot(content);
        // Taken before the quiz is opened, because the failure cue may sound at once.
        size_t mark = h().soundMark();
        open("food");
        at(6000);
        auto sounds = h().sounds(mark);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/failure.mp3"), 1);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "music/tick.mp3"), 0)
            << "no countdown for a round that cannot run";
        auto* face = h().findPicture("images/face_sad.png");
        ASSERT_NE(face, nullptr) << "the sad face stays";
        auto* home = h().findPicture("button/btn_home.png");
        ASSERT_NE(home, nullptr);
        // The picture found is a child of the button. The place to tap and the breathing scale
        // belong to the button, so the checks go through the parent.
        auto* button = dynamic_cast<engine::ImageButton*>(home->parent());
        ASSERT_NE(button, nullptr);
        // From here to the end of the loop body this name hides the helper at(), so time is moved
        // with advance() below.
        engine::Vec2 at = h().centre(*button);
        EXPECT_NEAR(at.x, W() / 2, 1);
        EXPECT_GT(at.y, h().centre(*face).y) << "under the face";
        EXPECT_LT(at.y, H() - 60) << "well inside the screen";
        float scale = button->xScale;
        // Needs a scale of at least about 1.67, since 60 * 1.67 is just over 100.
        EXPECT_GE(scale * 60, 100) << "big enough to see at once";
        h().advance(300);
        // Two readings 300 ms apart must differ; a button that was merely enlarged would show the
        // same scale twice.
        EXPECT_NE(button->xScale, scale) << "it breathes";
        h().tap(at.x, at.y);
        EXPECT_TRUE(leftForMenu());
    }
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

TEST_F(QuizScreen, EachQuestionSaysItsWordAsItAppearsUnlessTurnedOffAndTheRoundKeepsItsTimes) {
    // Both settings go through the same steps with the same times, so a spoken word that delayed
    // the round would show up as a difference.
    for (bool speak : {true, false}) {
        SCOPED_TRACE(speak ? "spoken" : "not spoken");
        using Words = std::vector<std::string>;
        boot({}, speak);
        open();
        size_t mark = h().soundMark();
        at(3999);
        EXPECT_TRUE(spokenWords(mark).empty()) << "nothing is said before the first question";
        at(4001);
        // Both answers are read from the table in advance, so the change from one to the other can
        // be checked by name.
        const std::string first = row(1).answer, second = row(2).answer;
        ASSERT_EQ(shownWord(), first);
        EXPECT_EQ(spokenWords(mark), speak ? Words{first} : Words{});
        // The answer's step to the next question is as long either way.
        tapPicture(true);
        // 480 ms is just short of the 500 ms step and the 40 ms after it go just past, which pins
        // the change of question between them.
        h().advance(480);
        EXPECT_EQ(shownWord(), first);
        h().advance(40);
        EXPECT_EQ(shownWord(), second);
        EXPECT_EQ(score(), "100");
        // The outer parentheses are needed: without them the preprocessor would split the macro's
        // argument at the comma inside the braces.
        EXPECT_EQ(spokenWords(mark), (speak ? Words{first, second} : Words{}));
        // With the words not spoken, the bar is only a picture.
        h().tap(W() / 2 - 120, 440);
        // Three when spoken: the two questions as they appeared, and the second word again from
        // the touch on the bar.
        EXPECT_EQ(spokenWords(mark).size(), speak ? 3u : 0u);
        h_.reset();
    }
}

TEST_F(QuizScreen, TouchingTheWordBarSaysTheWordAgainAndAnswersNothing) {
    boot();
    open();
    at(4001);
    const std::string word = shownWord();
    // Set after the question has appeared and said its word, so only the touches on the bar are
    // counted.
    size_t mark = h().soundMark();
    h().clearConsole();
    h().tap(W() / 2 - 140, 440);  // the bar's end
    h().tap(W() / 2, 440);        // the word lying on the bar
    EXPECT_EQ(spokenWords(mark), (std::vector<std::string>{word, word}));
    EXPECT_EQ(score(), "0");
    EXPECT_FALSE(h().consoleHas("question_answer"));
    EXPECT_EQ(shownWord(), word);
    // A finger that went down on a picture and slid onto the bar belongs to the picture: the bar says
    // nothing, and the picture, released off itself, answers nothing.
    auto* b = picture(false);
    ASSERT_TRUE(b);
    auto c = h().centre(*b);
    h().press(c.x, c.y);
    h().move(W() / 2, 440);
    h().release(W() / 2, 440);
    // Still the two from the taps before: the slide added nothing.
    EXPECT_EQ(spokenWords(mark).size(), 2u);
    EXPECT_EQ(score(), "0");
    // After an answer the bar of the new question says the new word.
    tapPicture(true);
    h().advance(600);
    // A new mark, because the new question has already said its word on appearing; what follows
    // comes from the bar alone.
    mark = h().soundMark();
    h().tap(W() / 2 - 100, 440);
    EXPECT_EQ(spokenWords(mark), (std::vector<std::string>{shownWord()}));
}

}  // namespace
}  // namespace wordlark::testing
