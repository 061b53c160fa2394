#pragma once
// What a quiz round asks of the screen that hosts it: lights, the question, the clock and score texts,
// the effects and the sounds. The quiz screen carries these out; tests record them.
#include <string>

#include "quiz/question.h"

namespace wordlark::quiz {

enum class Cue { Good, Bad, Tick, Victory, Failure };
enum class AnswerOutcome { Right, Wrong, TimedOut };

class QuizRequests {
public:
    virtual ~QuizRequests() = default;

    // Countdown light 3 (red), 2 (yellow) or 1 (green); it stays until the lights are hidden.
    virtual void showLight(int step) = 0;
    virtual void hideLights() = 0;
    virtual void showQuestion(const Question& q) = 0;
    virtual void showGameTime(int seconds) = 0;
    virtual void show_score(int score) = 0;

    virtual void light_fuse() = 0;
    virtual void burn_fuse() = 0;
    virtual void stop_fuse() = 0;
    virtual void hide_bomb() = 0;
    virtual void launch_rocket() = 0;
    virtual void show_face(bool happy) = 0;
    // The rising "100" at the picture that shows `word`.
    virtual void show_score_popup(const std::string& word) = 0;
    virtual void play(Cue cue) = 0;
    // The round ended before any question could be shown: the child is shown the way back.
    virtual void showWayHome() = 0;
    // A tap was judged against the word asked, or the clock ran out while it was asked; `msTaken` counts
    // from the moment its question was shown. For whoever keeps track of what the child knows.
    virtual void answered(const std::string& /*answer*/, AnswerOutcome /*outcome*/, double /*msTaken*/) {}
};

}  // namespace wordlark::quiz
