#pragma once
// Drawing the ten questions of a round from a category's words.
#include <string>
#include <vector>

#include "engine/random.h"
#include "quiz/question.h"

namespace wordlark::quiz {

// Shuffles in place: for i from the length down to 2, draw j from 1 to i and swap items i and j.
void shuffle(std::vector<std::string>& items, engine::Random& rng);

// Letters A to Z become a to z; nothing else changes.
std::string lowerLetters(std::string word);

// The ten questions: the answers are the first ten words of one shuffle of `words`; each question's
// three other pictures are the first three of a fresh shuffle of the words without its answer, placed in
// ascending slot order around the answer's slot, which is drawn from 1 to 4. `words` must hold at least
// ten different words.
std::vector<Question> drawQuestions(const std::vector<std::string>& words, engine::Random& rng);

// One question to ask and the words of its own category, from which its other pictures come.
struct AskedWord {
    std::string answer;
    std::vector<std::string> categoryWords;
};
// Questions with the answers given, in their order: each question's three other pictures are the first
// three of a fresh shuffle of its category's words without the answer, around the answer's slot drawn from
// 1 to 4. A word whose category has fewer than four words is left out.
std::vector<Question> drawQuestionsFor(const std::vector<AskedWord>& asked, engine::Random& rng);

}  // namespace wordlark::quiz
