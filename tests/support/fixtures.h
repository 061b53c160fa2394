#pragma once
// A small resource folder for tests that need content of their own: vocabulary lists, seed files and an
// empty quiz database, without pictures or sounds (missing ones only print a console line).
#include <nlohmann/json.hpp>
#include <string>

namespace wordlark::testing {

struct FixtureContent {
    nlohmann::json animals, fruit, food;  // null: a generated list of the default length
    int animalsCount = 31, fruitCount = 24, foodCount = 20;
    nlohmann::json playerinfo = nlohmann::json::array({nlohmann::json{{"connected", false}}});
    nlohmann::json levels = nlohmann::json::array(
        {{{"highscore", 300}, {"complete", true}}, {{"highscore", 0}, {"complete", false}}});
    nlohmann::json ranking;  // null: 25 generated rows
    bool withDatabase = true;
};

// A generated vocabulary list: words "Aa".."" made of letters only, unique, the first stored with a capital.
nlohmann::json generatedList(const std::string& prefix, int count, bool withSound);
// Writes the fixture into `dir` (created); returns `dir`.
std::string writeResourceFixture(const std::string& dir, const FixtureContent& content = {});
// Creates an SQLite database file made by the statements of `schema`.
bool writeDatabase(const std::string& path, const std::string& schema);
// Creates a `voc.sqlite` holding an empty table photo_query.
bool writeQuizDatabase(const std::string& path);

}  // namespace wordlark::testing
