#pragma once
// One question of a round: four picture words, slot 1 upper left to slot 4 lower right, and the answer,
// which is one of them. All words are lower case.
#include <array>
#include <string>

#include "quiz/quiz_constants.h"

namespace wordlark::quiz {

struct Question {
    int num = 0;
    std::array<std::string, kPicturesPerQuestion> words;
    std::string answer;
    bool operator==(const Question&) const = default;
};

}  // namespace wordlark::quiz
