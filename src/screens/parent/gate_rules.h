#pragma once
// The rules of the grown-ups' check, apart from its drawing: a multiplication of two numbers from 3 to 9
// written out in words ("seven times six", "七乘以六"), answered with digits; a new question after every
// wrong answer; after three wrong answers in a row a wait of 30 s on the app's clock, during which no
// answer counts. Pure: the random generator and the time are given.
#include <optional>
#include <string>
#include <string_view>

#include "engine/random.h"

namespace wordlark::gate {

inline constexpr int kSmallestFactor = 3, kLargestFactor = 9;
inline constexpr int kWrongsBeforeWait = 3;
inline constexpr double kWaitMs = 30000;
inline constexpr std::size_t kMostDigits = 2;  // 9 x 9 = 81

struct Question {
    int a = kSmallestFactor, b = kSmallestFactor;
    int answer() const { return a * b; }
    bool operator==(const Question&) const = default;
};

// A question drawn from `rng`, never the same as `previous`.
Question newQuestion(engine::Random& rng, std::optional<Question> previous = std::nullopt);

// The number 1 to 9 as a word of `lang` ("seven", "七"); digits for any other number.
std::string numberWord(int n, std::string_view lang);
// The multiplication in words: "seven times six", "七乘以六".
std::string questionWords(const Question& q, std::string_view lang);
// The whole question as shown: "What is seven times six?", "七乘以六是多少？".
std::string questionText(const Question& q, std::string_view lang);

enum class Verdict {
    Right,    // passed
    Wrong,    // a new question is asked
    WaitNow,  // the third wrong answer in a row: the wait begins
    Waiting,  // still waiting: the answer did not count
};

// One opening of the check.
class Check {
public:
    explicit Check(engine::Random& rng) : rng_(rng), question_(newQuestion(rng)) {}

    const Question& question() const { return question_; }
    // Judges the typed digits at `nowMs`. An empty or over-long entry is a wrong answer too.
    Verdict answer(std::string_view digits, double nowMs);
    bool waiting(double nowMs) const { return waitUntil_ && nowMs < *waitUntil_; }
    // Whole seconds left to wait, rounded up; 0 when not waiting.
    int secondsLeft(double nowMs) const;
    int wrongsInARow() const { return wrongs_; }

private:
    engine::Random& rng_;
    Question question_;
    int wrongs_ = 0;
    std::optional<double> waitUntil_;
};

}  // namespace wordlark::gate
