#include "ranking/ranking_json.h"

#include <nlohmann/json.hpp>

namespace rankd {

std::string rankingJson(const std::vector<ListedPlayer>& players, const CountryNames& countries) {
    auto rows = nlohmann::ordered_json::array();
    for (const ListedPlayer& player : players) {
        nlohmann::ordered_json row;
        row["playername"] = player.profile.name;
        row["country"] = player.profile.country;
        if (const std::string* name = countries.find(player.profile.country)) row["country_name"] = *name;
        row["gender"] = player.profile.gender;
        row["age"] = player.profile.age;
        row["total_score"] = player.totalScore;
        rows.push_back(std::move(row));
    }
    // Stored names are validated UTF-8; replacing keeps a broken byte from ever failing the answer.
    return rows.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rankd
