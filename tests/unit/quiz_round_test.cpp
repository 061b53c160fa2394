// The rules and timing of a quiz round, driven by a virtual clock without a screen.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "app/database.h"
#include "quiz/quiz_round.h"
#include "support/fixtures.h"
#include "support/harness.h"

namespace wordlark::quiz {
namespace {

// Records what the round asks for, each with the time it was asked.
struct Recorder : QuizRequests {
    // Takes the same scheduler that drives the round, so the recorded times are virtual
    // milliseconds and not real time.
    explicit Recorder(engine::Scheduler& c) : clock(c) {}
    struct Entry {
        double at;
        std::string what;
    };
    void note(std::string what) { log.push_back({clock.now(), std::move(what)}); }

    void showLight(int step) override { note("light " + std::to_string(step)); }
    void hideLights() override { note("hide lights"); }
    void showQuestion(const Question& q) override {
        shown.push_back(q);
        note("question " + std::to_string(q.num));
    }
    void showGameTime(int s) override { note("time " + std::to_string(s)); }
    void show_score(int s) override { note("score " + std::to_string(s)); }
    void light_fuse() override { note("light_fuse"); }
    void burn_fuse() override { note("burn_fuse"); }
    void stop_fuse() override { note("stop_fuse"); }
    void hide_bomb() override { note("hide_bomb"); }
    void launch_rocket() override { note("launch_rocket"); }
    void show_face(bool happy) override { note(happy ? "face happy" : "face sad"); }
    void show_score_popup(const std::string& w) override { note("popup " + w); }
    void showWayHome() override { note("way home"); }
    // The names are picked by the value of the cue, so this list must keep the order of Cue and
    // grow along with it.
    void play(Cue c) override {
        static const char* names[] = {"good", "bad", "tick", "victory", "failure"};
        note(std::string("cue ") + names[static_cast<int>(c)]);
    }

    size_t count(const std::string& what) const {
        return static_cast<size_t>(
            std::count_if(log.begin(), log.end(), [&](const Entry& e) { return e.what == what; }));
    }
    // Time of the first request `what`, or -1.
    double when(const std::string& what) const {
        for (const auto& e : log)
            if (e.what == what) return e.at;
        return -1;
    }

    engine::Scheduler& clock;
    std::vector<Entry> log;
    std::vector<Question> shown;
};

std::vector<std::string> words(int n) {
    std::vector<std::string> out;
    for (const auto& item : testing::generatedList("Qz", n, false))
        out.push_back(item["en"].get<std::string>());
    return out;
}

// Round, store, database and clock are real; only the screen and sound side is replaced by the
// Recorder. Tests move time with runTo and read the outcome from state() and from the recorder's
// log.
class RoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing::writeQuizDatabase(dir_.path() + "/voc.sqlite"));
        ASSERT_TRUE(db_.open(dir_.path() + "/voc.sqlite"));
        // round_ was already built with store_ before this line runs, so the round has to use
        // store_ itself, not a copy made at that time.
        store_ = QuestionStore(&db_);
        // A fixed seed gives the same questions on every run.
        rng_.seed(3);
    }
    // Builds and starts a round at time 0.
    void start(int listLength = 20) {
        // The questions must be in the store before playing_game starts the countdown. An ASSERT
        // that fails here leaves only this helper, not the test.
        ASSERT_TRUE(round_.make_questions(words(listLength), "animals", rng_));
        round_.playing_game();
    }
    // Runs the clock in 10 ms steps up to `ms` after the start.
    void runTo(double ms) {
        // `ms` is a time on the clock, not a duration, and timers due exactly then are fired too.
        // After runTo(3990) the step to 4000 has not been taken. Whole steps of 10 add up exactly
        // in a double, so tests can compare times with EXPECT_EQ.
        while (clock_.now() + 10 <= ms + 1e-9) {
            clock_.setNow(clock_.now() + 10);
            clock_.fireDueTimers();
        }
    }
    // Needs a question already shown: before 4000 ms `shown` is empty and back() would be
    // undefined.
    const Question& current() const { return rec_.shown.back(); }
    // Takes the first of the four words that is not the answer, so repeated calls on the same
    // question give the same word.
    std::string wrongWord() const {
        for (const auto& w : current().words)
            if (w != current().answer) return w;
        return {};
    }
    void answerRight() { round_.on_answer(current().answer); }
    void answerWrong() { round_.on_answer(wrongWord()); }
    const RoundState& state() const { return round_.state(); }

    testing::TempDir dir_;
    Database db_;
    QuestionStore store_;
    engine::Random rng_;
    engine::Scheduler clock_;
    engine::Console console_;
    Recorder rec_{clock_};
    int owner_ = 0;
    // Declared last because it is built from the members above: they exist before the round does
    // and are destroyed after it.
    QuizRound round_{rec_, store_, clock_, console_, &owner_};
};

TEST_F(RoundTest, CountdownLightsThenTheFirstQuestionAtFourSeconds) {
    start();
    EXPECT_EQ(state().start_count, 3);
    EXPECT_EQ(state().game_time, 30);
    EXPECT_EQ(state().life_count, 3);
    runTo(3990);
    EXPECT_EQ(rec_.when("light 3"), 1000);
    EXPECT_EQ(rec_.when("light 2"), 2000);
    EXPECT_EQ(rec_.when("light 1"), 3000);
    EXPECT_EQ(rec_.count("cue tick"), 3u);
    EXPECT_TRUE(rec_.shown.empty());
    // No tap counts before the first question.
    round_.on_answer("qza");
    // quest_count is the number of the question to be answered; it starts at 1 and a judged answer
    // would have moved it to 2.
    EXPECT_EQ(state().quest_count, 1);
    EXPECT_EQ(state().score, 0);
    runTo(4000);
    EXPECT_EQ(rec_.when("hide lights"), 4000);
    EXPECT_EQ(rec_.when("light_fuse"), 4000);
    ASSERT_EQ(rec_.shown.size(), 1u);
    EXPECT_EQ(current().num, 1);
    // The answer is put into the state as the question appears; before that it is empty, as the
    // picture touch test shows.
    EXPECT_EQ(state().question_answer, current().answer);
    EXPECT_TRUE(state().round_in);
    EXPECT_EQ(rec_.count("light 1"), 1u) << "the countdown stops";
}

TEST_F(RoundTest, WithNoAnswerTheClockRunsDownAndTimesOutAtThirtyOneSeconds) {
    start();
    runTo(5000);
    // The clock starts with the first question at 4000 ms and loses one each second: 29 at 5000, 0
    // at 34000. The time-out comes one second after the 0, at 35000.
    EXPECT_EQ(rec_.when("time 29"), 5000);
    EXPECT_EQ(rec_.count("burn_fuse"), 1u);
    runTo(34990);
    EXPECT_EQ(rec_.when("time 0"), 34000);
    // One burn for each second shown, from 29 at 5000 ms down to 0 at 34000 ms, which makes 30.
    EXPECT_EQ(rec_.count("burn_fuse"), 30u);
    EXPECT_FALSE(state().round_over);
    runTo(35000);
    EXPECT_TRUE(state().round_over);
    EXPECT_FALSE(state().round_in);
    EXPECT_EQ(rec_.when("hide_bomb"), 35000);
    EXPECT_EQ(rec_.when("stop_fuse"), 35000);
    EXPECT_EQ(rec_.count("launch_rocket"), 0u);
    EXPECT_EQ(rec_.count("cue failure"), 1u);
    EXPECT_EQ(state().score, 0);
    size_t requests = rec_.log.size();
    runTo(40000);
    EXPECT_EQ(rec_.log.size(), requests) << "the clock has stopped";
}

TEST_F(RoundTest, AWrongAnswerCostsALifeAndAHundredAndLeavesAnsweringOpen) {
    start();
    runTo(4000);
    answerWrong();
    EXPECT_EQ(state().score, -100);
    EXPECT_EQ(state().life_count, 2);
    // The count moves on at once, but question 2 is shown only half a second later, at 4500 ms. In
    // between, the old question is still on show and still open.
    EXPECT_EQ(state().quest_count, 2);
    EXPECT_TRUE(state().round_in);
    EXPECT_EQ(rec_.count("face sad"), 1u);
    EXPECT_EQ(rec_.count("cue bad"), 1u);
    EXPECT_EQ(rec_.count("score -100"), 1u);
    runTo(4500);
    EXPECT_EQ(current().num, 2);
}

TEST_F(RoundTest, ARightAnswerEarnsAHundredAndClosesAnsweringUntilTheNextQuestion) {
    start();
    runTo(4200);
    std::string answer = current().answer;
    answerRight();
    EXPECT_EQ(state().score, 100);
    EXPECT_FALSE(state().round_in);
    EXPECT_EQ(rec_.count("cue good"), 1u);
    EXPECT_EQ(rec_.count("face happy"), 1u);
    EXPECT_EQ(rec_.count("popup " + answer), 1u);
    // Ignored because a right answer closed round_in. Without that, a double tap would earn 200
    // for one question.
    round_.on_answer(answer);  // a second tap before the next question
    EXPECT_EQ(state().score, 100);
    EXPECT_EQ(state().quest_count, 2);
    runTo(4700);
    // The half second runs from the answer at 4200 ms, not from the ticks of the game clock.
    EXPECT_EQ(rec_.when("question 2"), 4700);
    EXPECT_TRUE(state().round_in);
}

TEST_F(RoundTest, ADoubleTapOnAWrongAnswerIsJudgedTwiceAndSkipsAQuestion) {
    start();
    runTo(4000);
    std::string wrong = wrongWord();
    round_.on_answer(wrong);
    runTo(4030);
    // The first wrong answer left answering open, so this tap is judged as well: quest_count goes
    // 1, 2, 3 within 30 ms.
    round_.on_answer(wrong);
    EXPECT_EQ(state().score, -200);
    EXPECT_EQ(state().life_count, 1);
    EXPECT_EQ(state().quest_count, 3);
    runTo(4600);
    ASSERT_GE(rec_.shown.size(), 2u);
    // The step due at 4500 ms reads quest_count when it fires, not when it was set. It finds 3
    // already, so question 2 is never shown.
    EXPECT_EQ(rec_.shown[1].num, 3);
    for (const auto& q : rec_.shown) EXPECT_NE(q.num, 2);
}

TEST_F(RoundTest, ThreeWrongAnswersEndTheRoundHalfASecondAfterTheThird) {
    start();
    runTo(4000);
    answerWrong();
    runTo(5000);
    answerWrong();
    runTo(6000);
    answerWrong();
    runTo(6490);
    // All three lives are gone since 6000 ms, yet the round is not over until the half second has
    // passed.
    EXPECT_FALSE(state().round_over);
    runTo(6500);
    EXPECT_TRUE(state().round_over);
    EXPECT_FALSE(state().round_in);
    EXPECT_EQ(rec_.when("stop_fuse"), 6500);
    EXPECT_EQ(rec_.count("hide_bomb"), 0u) << "the bomb and fuse stay after an end by answer";
    EXPECT_EQ(rec_.count("launch_rocket"), 0u);
    EXPECT_EQ(rec_.count("cue failure") + rec_.count("cue victory"), 0u);
    size_t ticks = rec_.count("burn_fuse");
    runTo(12000);
    EXPECT_EQ(rec_.count("burn_fuse"), ticks) << "the clock stops";
}

// One way for a round to end. `rocket` and `timeOut` are the expected outcome; the fields between
// them and the name say how the round is played.
struct EndCase {
    const char* name;
    int rightEarly;          // right answers from 4 s on, one a second
    int wrongEarly;          // then wrong answers, one a second
    bool rightInLastSecond;  // one more right answer 100 ms into the second that shows 0
    bool rocket;
    bool timeOut;
};

class RoundEnds : public RoundTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RoundEnds, RocketAboveFourHundredNinetyNineAndTheRightEnding) {
    const EndCase& c = GetParam();
    start();
    double t = 4000;
    runTo(t);
    // Answers fall at 4100, 5100 and so on. The next question arrives half a second after each, so
    // answering is open again by the next turn; a faster pace would lose right answers.
    for (int i = 0; i < c.rightEarly; ++i, t += 1000) {
        runTo(t + 100);
        answerRight();
    }
    for (int i = 0; i < c.wrongEarly; ++i, t += 1000) {
        runTo(t + 100);
        answerWrong();
    }
    // The clock shows 0 from 34000 ms, and an answer at 34100 is still judged. Its step ends the
    // round at 34600, before the time-out at 35000.
    if (c.rightInLastSecond) {
        runTo(34100);
        ASSERT_EQ(state().game_time, 0);
        ASSERT_TRUE(state().round_in);
        answerRight();
    }
    runTo(40000);
    EXPECT_TRUE(state().round_over);
    EXPECT_EQ(rec_.count("launch_rocket"), c.rocket ? 1u : 0u) << "score " << state().score;
    EXPECT_EQ(rec_.count("hide_bomb"), c.timeOut ? 1u : 0u);
    EXPECT_EQ(rec_.count("stop_fuse"), 1u);
    // Victory and failure cues belong to the time-out. An end by answer plays neither, though it
    // still launches the rocket at 500 or more.
    EXPECT_EQ(rec_.count("cue victory"), c.timeOut && c.rocket ? 1u : 0u);
    EXPECT_EQ(rec_.count("cue failure"), c.timeOut && !c.rocket ? 1u : 0u);
    for (const auto& q : rec_.shown) EXPECT_LE(q.num, 10) << "no eleventh question is asked for";
}

// The rocket limit is tried from both sides, at 400 and 500, for both kinds of end. Seven right
// and three wrong make 700 - 300 = 400 with no life left; eight and two make 600 with one life
// left, so there the tenth answer ends the round.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundEnds,
    ::testing::Values(EndCase{"TimeOutAtExactlyFiveHundred", 5, 0, false, true, true},
                      EndCase{"TimeOutAtFourHundred", 4, 0, false, false, true},
                      EndCase{"AnswerInTheZeroSecondReachesFiveHundred", 4, 0, true, true, false},
                      EndCase{"AnswerInTheZeroSecondReachesFourHundred", 3, 0, true, false, false},
                      EndCase{"NoLivesLeftAtFourHundred", 7, 3, false, false, false},
                      EndCase{"TenRightAnswers", 10, 0, false, true, false},
                      EndCase{"TenAnswersSixHundred", 8, 2, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoundTest, AnAnswerInTheZeroSecondEndsTheRoundBeforeTheTimeOut) {
    start();
    runTo(34100);
    answerWrong();
    runTo(34600);
    EXPECT_TRUE(state().round_over);
    // The answer's step at 34600 ms ends the round, 400 ms ahead of the time-out, which must then
    // not end it a second time.
    EXPECT_EQ(rec_.when("stop_fuse"), 34600);
    runTo(36000);
    EXPECT_EQ(rec_.count("hide_bomb"), 0u);
    EXPECT_EQ(rec_.count("cue failure"), 0u);
    EXPECT_EQ(rec_.count("stop_fuse"), 1u);
}

TEST_F(RoundTest, TapsAfterTheEndChangeNothing) {
    start();
    runTo(35000);
    ASSERT_TRUE(state().round_over);
    // A copy, since state() returns a reference that would follow later changes and make the
    // comparisons below meaningless.
    RoundState before = state();
    size_t requests = rec_.log.size();
    answerRight();
    answerWrong();
    runTo(37000);
    EXPECT_EQ(state().score, before.score);
    EXPECT_EQ(state().quest_count, before.quest_count);
    EXPECT_EQ(state().life_count, before.life_count);
    EXPECT_EQ(rec_.log.size(), requests);
}

TEST_F(RoundTest, PendingStepsStillRunningAtTheEndDoNothing) {
    start();
    runTo(4000);
    answerWrong();
    answerWrong();
    answerWrong();  // three pending steps: the first ends the round, the others find it over
    // Three taps on question 1 at 4000 ms take all three lives and leave three steps due at 4500
    // ms. Each step has to check that the round is still on, or the fuse would be stopped more
    // than once.
    runTo(5000);
    EXPECT_TRUE(state().round_over);
    EXPECT_EQ(rec_.count("stop_fuse"), 1u);
    EXPECT_EQ(rec_.shown.size(), 1u);
}

TEST_F(RoundTest, EveryTouchOnAPictureWritesTwoConsoleLines) {
    start();
    // Before the first question there is no answer yet, so the second line ends at its colon. The
    // lines are written even though the tap is not judged.
    round_.onPictureTouch("qzb");
    EXPECT_EQ(console_.lines(), (std::vector<std::string>{"t.id qzb", "question_answer :"}));
    runTo(4000);
    console_.clear();
    round_.onPictureTouch("qzc");
    EXPECT_EQ(console_.lines(),
              (std::vector<std::string>{"t.id qzc", "question_answer :" + current().answer}));
}

TEST_F(RoundTest, LeavingCancelsEverythingPending) {
    start();
    runTo(4000);
    answerWrong();
    // Two things are waiting here: the step after the wrong answer and the one-second game clock.
    // Both must go, or they would call the screen after it was left.
    round_.cancelPending();
    size_t requests = rec_.log.size();
    runTo(40000);
    EXPECT_EQ(rec_.log.size(), requests);
    EXPECT_EQ(clock_.timerCount(), 0u);
}

TEST_F(RoundTest, ARoundThatCannotBeBuiltEndsAtOnce) {
    EXPECT_FALSE(round_.make_questions(words(9), "food", rng_));
    EXPECT_TRUE(
        console_.contains("quiz: the food list has 9 usable words, 10 are needed; the round ends at once"));
    // playing_game is called even though the build failed: it is what ends the round and gives the
    // child the failure cue and the way home.
    round_.playing_game();
    EXPECT_TRUE(state().round_over);
    EXPECT_FALSE(state().round_in);
    runTo(40000);
    EXPECT_EQ(rec_.count("cue failure"), 1u);
    EXPECT_EQ(rec_.count("way home"), 1u);
    // An exact count of the log, so a light, clock or fuse request that slipped through would show
    // here.
    EXPECT_EQ(rec_.log.size(), 2u) << "no countdown, clock or question";
}

TEST_F(RoundTest, AnUnusableDatabaseEndsTheRoundAtOnce) {
    // A store with no database behind it, given to a second round that shares the fixture's
    // recorder, clock and console.
    QuestionStore none;
    QuizRound round(rec_, none, clock_, console_, &owner_);
    EXPECT_FALSE(round.make_questions(words(20), "animals", rng_));
    ASSERT_FALSE(console_.lines().empty());
    // rfind with position 0 matches only at the start of the line, so the reason that follows the
    // fixed text is left open.
    EXPECT_EQ(console_.lines().back().rfind("quiz: the question table photo_query cannot be used", 0), 0u);
    round.playing_game();
    EXPECT_TRUE(round.state().round_over);
    runTo(10000);
    EXPECT_EQ(rec_.count("cue failure"), 1u);
    EXPECT_EQ(rec_.count("way home"), 1u);
    EXPECT_EQ(rec_.log.size(), 2u) << "no countdown, clock or question";
}

TEST_F(RoundTest, AQuestionThatVanishedEndsTheRoundInsteadOfHanging) {
    start();
    // Removed while the countdown runs. This reaches the round only because it reads each question
    // from the table when it is due, rather than keeping all ten from the build.
    ASSERT_EQ(sqlite3_exec(db_.handle(), "DELETE FROM photo_query WHERE num = 2", nullptr, nullptr, nullptr),
              0);
    runTo(4000);
    answerWrong();
    // The wrong answer at 4000 ms makes question 2 due at 4500 ms, where the read fails and the
    // round ends instead of waiting for an answer that cannot come.
    runTo(4500);
    EXPECT_TRUE(state().round_over);
    EXPECT_TRUE(console_.contains("quiz: question 2 cannot be read (no question number 2); the round ends"));
    EXPECT_EQ(rec_.count("way home"), 0u) << "the child has played; the last question stays";
}

TEST_F(RoundTest, AFirstQuestionThatVanishedGivesTheFailureCueAndTheWayHome) {
    start();
    ASSERT_EQ(sqlite3_exec(db_.handle(), "DELETE FROM photo_query", nullptr, nullptr, nullptr), 0);
    runTo(4000);
    // The countdown ran as usual, so the loss is found only when question 1 is due at 4000 ms.
    // Nothing has been shown by then, so the round ends with the cue and the way home, unlike a
    // loss later on.
    EXPECT_TRUE(state().round_over);
    EXPECT_EQ(rec_.count("stop_fuse"), 1u);
    EXPECT_EQ(rec_.count("cue failure"), 1u);
    EXPECT_EQ(rec_.count("way home"), 1u);
    EXPECT_EQ(rec_.count("question 1"), 0u);
}

}  // namespace
}  // namespace wordlark::quiz
