/*
 * Filters a parsed JSON list in one pass, with a vector keeping the accepted words in order and a
 * set spotting repeats.
 */
#include "quiz/quiz_words.h"

#include <set>

namespace wordlark::quiz {

std::vector<std::string> quizWords(const nlohmann::json& list, const std::string& file,
                                   engine::Console& console) {
    std::vector<std::string> words;
    if (!list.is_array()) return words;
    std::set<std::string> seen;
    int position = 0;
    for (const auto& item : list) {
        ++position;
        auto en = item.is_object() ? item.find("en") : item.end();
        // The tests run left to right, so `en` is dereferenced only once it is known to point at a
        // member.
        if (!item.is_object() || en == item.end() || !en->is_string() || en->get<std::string>().empty()) {
            console.line("quiz: item " + std::to_string(position) + " of " + file +
                         " has no English word; it is left out");
            continue;
        }
        std::string word = en->get<std::string>();
        // The comparison is exact: "Cat" and "cat" both stay.
        if (!seen.insert(word).second) {
            console.line("quiz: \"" + word + "\" appears twice in " + file + "; the repeat is left out");
            continue;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace wordlark::quiz
