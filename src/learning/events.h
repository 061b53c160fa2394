#pragma once
// What the screens tell the learning record: one small interface with one call. A card viewer reports a
// card seen, its letters heard, each key typed (right or wrong), a hint and the finished spelling; the
// quiz reports each answer (right, wrong, or the clock running out on it) with the time it took.
#include <string>

#include "learning/progress.h"

namespace wordlark::learning {

enum class EventKind {
    CardSeen,      // a card for the word was put on screen
    LettersHeard,  // its letters dropped with their sounds and the word was spoken; `count` letters
    KeyRight,      // a right key in the spelling exercise
    KeyWrong,      // a wrong key
    Hint,          // the hint button said the expected letter
    SpellingDone,  // the last letter was typed
    QuizRight,     // the word's picture was chosen; `ms` since the question showed
    QuizWrong,     // another picture was chosen while the word was asked; `ms` since it showed
    QuizTimeout,   // the round's clock ran out while the word was asked; `ms` since it showed
};

struct LearningEvent {
    EventKind kind = EventKind::CardSeen;
    WordId word;
    int ms = 0;     // quiz answers: milliseconds from the question showing to the answer
    int count = 0;  // letters heard
};

class LearningEvents {
public:
    virtual ~LearningEvents() = default;
    // Never blocks on the disk: the event is kept and written with the next save.
    virtual void report(const LearningEvent& event) = 0;
};

// The record's name for a category key of the screens: "fruits" is "fruit"; "animals" and "food" stay.
std::string categoryOf(const std::string& cate_type);
// The other way: the category key of the screens ("fruits" for "fruit").
std::string cateTypeOf(const std::string& category);

}  // namespace wordlark::learning
