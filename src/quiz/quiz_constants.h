#pragma once
// The fixed numbers of a quiz round.
namespace wordlark::quiz {

inline constexpr int kQuestionsPerRound = 10;
inline constexpr int kPicturesPerQuestion = 4;
inline constexpr int kLives = 3;
inline constexpr int kClockSeconds = 30;
inline constexpr int kCountdownSteps = 3;  // red, yellow, green
inline constexpr double kStepMs = 1000;    // countdown step and clock tick
inline constexpr int kPointsPerAnswer = 100;
inline constexpr double kAnswerPauseMs = 500;  // between an answer and what follows it
inline constexpr int kRocketAbove = 499;       // a final score above this launches the rocket

}  // namespace wordlark::quiz
