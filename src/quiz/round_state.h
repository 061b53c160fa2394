#pragma once
// The state of one quiz round, with the values it takes before the round starts.
#include <string>

#include "quiz/quiz_constants.h"

namespace wordlark::quiz {

struct RoundState {
    int quest_count = 1;  // number of the current question; one up per accepted answer
    int score = 0;        // whole hundreds, may be negative
    int life_count = kLives;
    int game_time = kClockSeconds;  // seconds left on the clock
    std::string question_answer;    // lower-case answer of the question on screen
    bool round_in = false;          // taps on pictures are judged only while true
    bool round_over = false;        // the round has ended; the home button works
    int start_count = kCountdownSteps;
};

}  // namespace wordlark::quiz
