#pragma once
// The rules and timing of one quiz round: the countdown, the 30-second clock, judging answers with the
// pause after each, and the two ways a round ends. The round knows no screen: it asks for everything it
// wants shown or heard through QuizRequests, and runs its timers on the scheduler under the owner it is
// given.
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/random.h"
#include "engine/time/scheduler.h"
#include "quiz/question_store.h"
#include "quiz/quiz_requests.h"
#include "quiz/round_state.h"

namespace wordlark::quiz {

class QuizRound {
public:
    QuizRound(QuizRequests& screen, QuestionStore& store, engine::Scheduler& clock, engine::Console& console,
              engine::Owner owner);
    ~QuizRound();
    QuizRound(const QuizRound&) = delete;
    QuizRound& operator=(const QuizRound&) = delete;

    // Builds the ten questions from the category's words into the store. False (with a console line)
    // when the words or the store cannot make a round; `playing_game` then ends the round at once, with
    // the failure cue and the way home.
    bool make_questions(const std::vector<std::string>& words, const std::string& cate_type,
                        engine::Random& rng);
    // A round of questions drawn elsewhere (the review round): the same checks and the same store as
    // make_questions; `what` names the round in console lines.
    bool use_questions(const std::vector<Question>& questions, const std::string& what);
    // The clock's length for the next rounds: kClockSeconds as given, a longer one (the fuse burns at the
    // pace that makes it last), or 0 for no clock at all (no fuse, no time-out).
    void setClockSeconds(int seconds) { clockSeconds_ = seconds < 0 ? kClockSeconds : seconds; }
    int clockSeconds() const { return clockSeconds_; }
    // Start values and the countdown: lights at 1, 2 and 3 s, the first question and the clock at 4 s.
    void playing_game();
    // Fetches question `n` and has it shown.
    void next_question(int n);
    // Judges the released picture showing `word`.
    void on_answer(const std::string& word);
    // Every touch event on a picture, whatever its phase, leaves two console lines.
    void onPictureTouch(const std::string& word);
    // Stops the countdown, the clock and every pending step after an answer (the screen is being left).
    void cancelPending();

    const RoundState& state() const { return state_; }

private:
    void countdownStep();
    void clockTick();
    void afterAnswer();
    void endByTimeOut();
    void endByAnswer();
    // For a round that ended before any question could be shown: the failure cue and the way home.
    void offerWayHome();
    void stopClock();

    QuizRequests& screen_;
    QuestionStore& store_;
    engine::Scheduler& clock_;
    engine::Console& console_;
    engine::Owner owner_;
    RoundState state_;
    int clockSeconds_ = kClockSeconds;
    bool questionsReady_ = false;
    bool questionShown_ = false;
    bool answeredRight_ = false;  // the question on screen has had its right answer
    double shownAt_ = 0;          // when the question on screen was shown
    engine::TimerId countdown_, ticker_;
    std::vector<engine::TimerId> pending_;
};

}  // namespace wordlark::quiz
