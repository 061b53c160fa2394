#pragma once
// The rules of the learning record, as pure functions of a word's state and what happened: when a word
// is learned, when it is next due, and which words a review round asks.
//
// Learned: a word is learned once it was spelled to the end at least once without a hint, and chosen
// right in the quiz on two different days with no miss (a wrong answer or the clock running out on it)
// between those two right answers. Once learned it stays learned: a sticker is never taken away.
//
// Due (Leitner boxes): a word met for the first time, on a card or by a right quiz answer, goes into box
// 1; a miss on a word never met leaves it new, since the round shows no right picture after a miss. A right
// quiz answer given when the word is due moves it up one box (at most box 5); a right answer before it
// is due changes nothing. A miss puts it back into box 1. A word in box b is
// due kIntervalDays[b] days after the answer that put it there: 1, 2, 4, 8 and 16 days.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/random.h"
#include "learning/events.h"
#include "learning/progress.h"

namespace wordlark::learning {

inline constexpr int kTopBox = 5;
inline constexpr std::array<int, kTopBox + 1> kIntervalDays = {0, 1, 2, 4, 8, 16};
inline constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
inline constexpr int kRightDaysToLearn = 2;
inline constexpr std::size_t kNewPerRound = 3;

// Everything the rules keep about one word; the record stores it as it is.
struct WordState {
    WordProgress progress;
    int rightKeys = 0, lettersHeard = 0, spellings = 0, cleanSpellings = 0;
    int hintsThisCard = 0;           // hints since the card was put on screen
    int rightDays = 0;               // days with a right answer since the last miss
    std::int64_t lastRightDay = -1;  // day number of the last right answer since the last miss
    std::int64_t totalMs = 0;        // summed answer times of the quiz
};

// What one event does to a word's state. `nowMs` is wall-clock time, `day` the number of the local
// calendar day it falls on (any numbering in which consecutive days differ by one).
WordState apply(WordState state, const LearningEvent& event, std::int64_t nowMs, std::int64_t day);

bool isLearned(const WordState& state);
// Met and due at `nowMs`.
bool isDue(const WordProgress& word, std::int64_t nowMs);

// The answers of a review round of `count` questions, in the order asked; no word twice:
//   1. the due words, longest overdue first;
//   2. at most kNewPerRound new words: seen on a card but never asked in the quiz, the earliest seen first;
//   3. the other met words, the soonest due first (the lower box first when due at the same time);
//   4. only when the child has met too few words to fill the round: words never met, drawn at random from
//      `all`. A word never met is guessed among four pictures, and a wrong guess does not show the right
//      one, so asking it teaches nothing; new words come from the cards.
std::vector<WordId> pickReview(const std::vector<WordProgress>& met, const std::vector<WordId>& all,
                               std::int64_t nowMs, engine::Random& rng, std::size_t count);

}  // namespace wordlark::learning
