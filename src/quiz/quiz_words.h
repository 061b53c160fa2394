#pragma once
// The English words of a vocabulary list that a quiz can ask for.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/console.h"

namespace wordlark::quiz {

// The `en` of every item, in list order. Items without a usable `en` (missing, not text, empty) and
// repeats of an earlier word are left out, each with a console line naming `file`.
std::vector<std::string> quizWords(const nlohmann::json& list, const std::string& file,
                                   engine::Console& console);

}  // namespace wordlark::quiz
