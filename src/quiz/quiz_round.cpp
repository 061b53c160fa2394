/*
 * Runs a quiz round as a chain of timer callbacks that share state_. Questions are first written
 * to the store by make_questions or use_questions; playing_game then starts the countdown, whose
 * last step starts the clock and shows the first question. Each accepted tap schedules
 * afterAnswer, which asks the next question or ends the round, while clockTick can end it from its
 * own side. Both endings check round_over, so the round ends once.
 */
#include "quiz/quiz_round.h"

#include <algorithm>

#include "quiz/question_builder.h"

namespace wordlark::quiz {

QuizRound::QuizRound(QuizRequests& screen, QuestionStore& store, engine::Scheduler& clock,
                     engine::Console& console, engine::Owner owner)
    : screen_(screen), store_(store), clock_(clock), console_(console), owner_(owner) {}

// The timer callbacks hold a bare this, so none may remain scheduled once the object is gone.
QuizRound::~QuizRound() { cancelPending(); }

bool QuizRound::make_questions(const std::vector<std::string>& words, const std::string& cate_type,
                               engine::Random& rng) {
    questionsReady_ = false;
    if (words.size() < static_cast<size_t>(kQuestionsPerRound)) {
        console_.line("quiz: the " + cate_type + " list has " + std::to_string(words.size()) +
                      " usable words, " + std::to_string(kQuestionsPerRound) +
                      " are needed; the round ends at once");
        return false;
    }
    return use_questions(drawQuestions(words, rng), cate_type);
}

// Clears questionsReady_ first, so any failure leaves a round that playing_game ends at once. The
// questions need consecutive numbers, because next_question looks them up by quest_count.
bool QuizRound::use_questions(const std::vector<Question>& questions, const std::string& what) {
    questionsReady_ = false;
    if (questions.size() < static_cast<size_t>(kQuestionsPerRound)) {
        console_.line("quiz: the " + what + " round has " + std::to_string(questions.size()) +
                      " questions, " + std::to_string(kQuestionsPerRound) +
                      " are needed; the round ends at once");
        return false;
    }
    std::string why;
    if (!store_.usable(&why)) {
        console_.line("quiz: the question table photo_query cannot be used (" + why +
                      "); the round ends at once");
        return false;
    }
    if (!store_.replaceAll(questions, &why)) {
        console_.line("quiz: the questions could not be written to photo_query (" + why +
                      "); the round ends at once");
        return false;
    }
    questionsReady_ = true;
    return true;
}

void QuizRound::playing_game() {
    // Starting again during a round must not leave the old countdown, clock or answer pauses
    // running beside the new ones.
    cancelPending();
    state_ = RoundState{};
    if (clockSeconds_ > 0) state_.game_time = clockSeconds_;
    questionShown_ = false;
    if (!questionsReady_) {
        state_.round_over = true;
        offerWayHome();
        return;
    }
    countdown_ = clock_.every(
        kStepMs, 0, [this] { countdownStep(); }, owner_);
}

void QuizRound::countdownStep() {
    // The lights take one step each and the game starts on the step after them: from a start_count
    // of 3, that is the fourth call.
    if (state_.start_count > 0) {
        screen_.showLight(state_.start_count);
        screen_.play(Cue::Tick);
        --state_.start_count;
        return;
    }
    screen_.hideLights();
    clock_.cancel(countdown_);
    countdown_ = {};
    // round_in and the ticker are set before the question is fetched. If the fetch fails,
    // endByAnswer can then undo both; set afterwards, they would outlast the round.
    state_.round_in = true;
    if (clockSeconds_ > 0) {
        ticker_ = clock_.every(
            kStepMs, 0, [this] { clockTick(); }, owner_);
        screen_.light_fuse();
    }
    next_question(state_.quest_count);
}

void QuizRound::clockTick() {
    // Tested before counting down, so 0 stays on display for one full step before the time-out.
    if (state_.game_time <= 0) {
        endByTimeOut();
        return;
    }
    state_.round_in = true;
    --state_.game_time;
    screen_.showGameTime(state_.game_time);
    // The fuse is as long as the clock of the Parts; a longer clock burns it more slowly.
    const int elapsed = clockSeconds_ - state_.game_time;
    // With a 30-second clock the fuse burns at every tick; with 60, elapsed 1 leaves 30 and
    // elapsed 2 leaves 0, so every second tick. The ticker starts only for a clock above zero, so
    // the division is defined.
    if ((elapsed * kClockSeconds) % clockSeconds_ == 0) screen_.burn_fuse();
    screen_.play(Cue::Tick);
}

void QuizRound::next_question(int n) {
    std::string why;
    auto q = store_.fetch(n, &why);
    if (!q) {
        console_.line("quiz: question " + std::to_string(n) + " cannot be read (" + why +
                      "); the round ends");
        // Ends the round first; the way home is added only if the child has not seen any question
        // yet.
        endByAnswer();
        if (!questionShown_) offerWayHome();
        return;
    }
    questionShown_ = true;
    answeredRight_ = false;
    shownAt_ = clock_.now();
    state_.question_answer = q->answer;
    screen_.showQuestion(*q);
}

void QuizRound::onPictureTouch(const std::string& word) {
    console_.line("t.id " + word);
    console_.line("question_answer :" + state_.question_answer);
}

void QuizRound::on_answer(const std::string& word) {
    if (!state_.round_in) return;
    ++state_.quest_count;
    // The match is exact, including case.
    const bool right = word == state_.question_answer;
    screen_.answered(state_.question_answer, right ? AnswerOutcome::Right : AnswerOutcome::Wrong,
                     clock_.now() - shownAt_);
    if (right) {
        answeredRight_ = true;
        state_.score += kPointsPerAnswer;
        screen_.play(Cue::Good);
        screen_.show_face(true);
        screen_.show_score_popup(word);
        state_.round_in = false;
    } else {
        state_.score -= kPointsPerAnswer;
        --state_.life_count;
        screen_.play(Cue::Bad);
        screen_.show_face(false);
    }
    screen_.show_score(state_.score);
    // A wrong answer leaves round_in set, so another tap can start a second pause before the first
    // is over. pending_ therefore holds several timers, and those already fired are dropped here.
    std::erase_if(pending_, [this](engine::TimerId id) { return !clock_.alive(id); });
    pending_.push_back(clock_.after(
        kAnswerPauseMs, [this] { afterAnswer(); }, owner_));
}

void QuizRound::afterAnswer() {
    // A time-out during the pause stops only the ticker, so this callback still arrives and must
    // do nothing.
    if (state_.round_over) return;
    if (state_.life_count <= 0 || state_.game_time <= 0) {
        endByAnswer();
        return;
    }
    // All ten questions have had an accepted answer: there is no eleventh to ask.
    if (state_.quest_count > kQuestionsPerRound) {
        endByAnswer();
        return;
    }
    state_.round_in = true;
    next_question(state_.quest_count);
}

void QuizRound::endByTimeOut() {
    if (state_.round_over) return;
    stopClock();
    // A question already answered right has been reported by on_answer and is not reported again
    // as timed out.
    if (questionShown_ && !answeredRight_)
        screen_.answered(state_.question_answer, AnswerOutcome::TimedOut, clock_.now() - shownAt_);
    state_.round_over = true;
    state_.round_in = false;
    // Scores move in steps of 100, so above 499 means 500 or more.
    if (state_.score > kRocketAbove) {
        screen_.launch_rocket();
        screen_.play(Cue::Victory);
    } else {
        screen_.play(Cue::Failure);
    }
    screen_.hide_bomb();
    screen_.stop_fuse();
}

void QuizRound::endByAnswer() {
    if (state_.round_over) return;
    if (state_.score > kRocketAbove) screen_.launch_rocket();
    screen_.stop_fuse();
    stopClock();
    state_.round_in = false;
    state_.round_over = true;
}

void QuizRound::offerWayHome() {
    screen_.play(Cue::Failure);
    screen_.showWayHome();
}

void QuizRound::stopClock() {
    clock_.cancel(ticker_);
    // Clearing the id lets stopClock be called again without cancelling an old timer.
    ticker_ = {};
}

void QuizRound::cancelPending() {
    clock_.cancel(countdown_);
    countdown_ = {};
    stopClock();
    for (engine::TimerId id : pending_) clock_.cancel(id);
    pending_.clear();
}

}  // namespace wordlark::quiz
