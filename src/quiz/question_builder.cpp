/*
 * Builds quiz questions by shuffling words and dealing them into picture slots around the answer.
 * Both draw functions use shuffle and then one slot draw per question, so with the same generator
 * state the order of these calls decides the result. Words keep their spelling while being drawn
 * and are lowered only when stored in a Question.
 */
#include "quiz/question_builder.h"

#include <algorithm>
#include <utility>

namespace wordlark::quiz {

void shuffle(std::vector<std::string>& items, engine::Random& rng) {
    // Lists of zero or one item skip the loop and use up no random number.
    for (size_t i = items.size(); i >= 2; --i) {
        size_t j = static_cast<size_t>(rng.integer(1, static_cast<int>(i)));
        std::swap(items[i - 1], items[j - 1]);
    }
}

std::string lowerLetters(std::string word) {
    for (char& c : word)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return word;
}

std::vector<Question> drawQuestions(const std::vector<std::string>& words, engine::Random& rng) {
    std::vector<Question> out;
    if (words.size() < static_cast<size_t>(kQuestionsPerRound)) return out;
    std::vector<std::string> answers = words;
    shuffle(answers, rng);
    for (int q = 1; q <= kQuestionsPerRound; ++q) {
        const std::string& answer = answers[static_cast<size_t>(q - 1)];
        std::vector<std::string> others = words;
        // Compares the exact spelling and removes one occurrence, so a repeated word could still
        // turn up beside itself as a wrong picture.
        auto it = std::find(others.begin(), others.end(), answer);
        if (it != others.end()) others.erase(it);
        shuffle(others, rng);
        int slot = rng.integer(1, kPicturesPerQuestion);
        Question question;
        question.num = q;
        size_t next = 0;
        // next moves on only in slots without the answer. With slot 2 the pictures are others[0],
        // the answer, others[1], others[2].
        for (int s = 1; s <= kPicturesPerQuestion; ++s)
            question.words[static_cast<size_t>(s - 1)] = lowerLetters(s == slot ? answer : others[next++]);
        question.answer = lowerLetters(answer);
        out.push_back(std::move(question));
    }
    return out;
}

std::vector<Question> drawQuestionsFor(const std::vector<AskedWord>& asked, engine::Random& rng) {
    std::vector<Question> out;
    for (const AskedWord& a : asked) {
        std::vector<std::string> others;
        // Ignores case and drops every match, so "Cat" never stands beside the answer "cat".
        for (const auto& w : a.categoryWords)
            if (lowerLetters(w) != lowerLetters(a.answer)) others.push_back(w);
        if (others.size() < static_cast<size_t>(kPicturesPerQuestion - 1)) continue;
        shuffle(others, rng);
        int slot = rng.integer(1, kPicturesPerQuestion);
        Question question;
        // Numbers come from the questions kept, so a skipped word leaves no gap: if the second of
        // three is left out, the others get 1 and 2.
        question.num = static_cast<int>(out.size()) + 1;
        size_t next = 0;
        for (int s = 1; s <= kPicturesPerQuestion; ++s)
            question.words[static_cast<size_t>(s - 1)] = lowerLetters(s == slot ? a.answer : others[next++]);
        question.answer = lowerLetters(a.answer);
        out.push_back(std::move(question));
    }
    return out;
}

}  // namespace wordlark::quiz
