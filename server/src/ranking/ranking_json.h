#pragma once
// The ranking list as the app reads it: a JSON array of rows in rank order.
#include <string>
#include <vector>

#include "ranking/country_names.h"
#include "storage/player_store.h"

namespace rankd {

// Each row: "playername", "country", "country_name" (only for a code in `countries`), "gender",
// "age" (number) and "total_score" (number). Text is written as UTF-8, not as \u escapes.
std::string rankingJson(const std::vector<ListedPlayer>& players, const CountryNames& countries);

}  // namespace rankd
