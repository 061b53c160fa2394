/*
 * Draws two-factor questions, words them in the given language and judges typed answers.
 * Check::answer tests the digits against its current question and swaps that question after a
 * wrong one; enough wrong answers without a right one start a wait. Time comes only from the
 * caller, so answer and secondsLeft need the same clock.
 */
#include "screens/parent/gate_rules.h"

#include <cmath>

#include "app/translations.h"

namespace wordlark::gate {

Question newQuestion(engine::Random& rng, std::optional<Question> previous) {
    Question q;
    do {
        q.a = rng.integer(kSmallestFactor, kLargestFactor);
        q.b = rng.integer(kSmallestFactor, kLargestFactor);
    } while (previous && q == *previous);
    return q;
}

std::string numberWord(int n, std::string_view lang) {
    // Numbers outside 1 to 9 are written as digits.
    if (n < 1 || n > 9) return std::to_string(n);
    return std::string(uiText("n" + std::to_string(n), lang));
}

std::string questionWords(const Question& q, std::string_view lang) {
    return numberWord(q.a, lang) + std::string(uiText("gate times", lang)) + numberWord(q.b, lang);
}

std::string questionText(const Question& q, std::string_view lang) {
    return uiText("gate ask", lang, questionWords(q, lang));
}

Verdict Check::answer(std::string_view digits, double nowMs) {
    if (waiting(nowMs)) return Verdict::Waiting;
    if (waitUntil_) {
        // The wait is over: a fresh start.
        waitUntil_.reset();
        wrongs_ = 0;
    }
    // Checked before std::stoi, which throws on text without digits or a value too large for int.
    const bool wellFormed = !digits.empty() && digits.size() <= kMostDigits &&
                            digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (wellFormed && std::stoi(std::string(digits)) == question_.answer()) {
        wrongs_ = 0;
        return Verdict::Right;
    }
    question_ = newQuestion(rng_, question_);
    if (++wrongs_ < kWrongsBeforeWait) return Verdict::Wrong;
    waitUntil_ = nowMs + kWaitMs;
    return Verdict::WaitNow;
}

int Check::secondsLeft(double nowMs) const {
    if (!waiting(nowMs)) return 0;
    // Rounded up: 1200 ms left gives 2, and 1 ms still gives 1.
    return static_cast<int>(std::ceil((*waitUntil_ - nowMs) / 1000.0));
}

}  // namespace wordlark::gate
