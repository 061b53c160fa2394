/*
 * Writes a resource folder for tests: JSON lists, seed files and an SQLite file with an empty quiz
 * table. writeResourceFixture takes each list from FixtureContent, or has generatedList make one
 * where the field is null. Generated content depends on nothing but the arguments, so each run
 * gives the same words and rows.
 */
#include "support/fixtures.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

namespace wordlark::testing {

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A letters-only word for a number: 0 -> "a", 25 -> "z", 26 -> "ba", ...
std::string letters(int n) {
    std::string s;
    // Works in base 26, lowest digit first, putting each new letter in front: 27 gives "b", then
    // 27 / 26 = 1 gives another, hence "bb". The test comes at the end so that 0 still yields "a".
    do {
        s.insert(s.begin(), static_cast<char>('a' + n % 26));
        n /= 26;
    } while (n > 0);
    return s;
}

}  // namespace

nlohmann::json generatedList(const std::string& prefix, int count, bool withSound) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        std::string en = prefix + letters(i);
        // Shifts a lowercase letter to upper case, so the prefix must start with one: "ani" gives
        // "Ania".
        if (i == 0) en[0] = static_cast<char>(en[0] - 'a' + 'A');
        nlohmann::json item{
            {"en", en}, {"zh-Hant", "字" + std::to_string(i)}, {"zh-Hans", "字" + std::to_string(i)}};
        // True for entries 0, 3, 6 and so on. Without withSound the key is absent, not false.
        if (withSound) item["sound"] = i % 3 == 0;
        list.push_back(item);
    }
    return list;
}

bool writeDatabase(const std::string& path, const std::string& schema) {
    // An old file would keep its tables, and CREATE TABLE would then fail.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    bool ok = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

bool writeQuizDatabase(const std::string& path) {
    return writeDatabase(path,
                         "CREATE TABLE photo_query (num INTEGER, photo1 TEXT, photo2 TEXT, photo3 TEXT, "
                         "photo4 TEXT, anwer TEXT)");
}

std::string writeResourceFixture(const std::string& dir, const FixtureContent& c) {
    std::filesystem::create_directories(dir);
    writeText(dir + "/animals.json",
              (c.animals.is_null() ? generatedList("ani", c.animalsCount, true) : c.animals).dump());
    writeText(dir + "/fruit.json",
              (c.fruit.is_null() ? generatedList("fru", c.fruitCount, false) : c.fruit).dump());
    writeText(dir + "/food.json",
              (c.food.is_null() ? generatedList("foo", c.foodCount, false) : c.food).dump());
    writeText(dir + "/playerinfo.json", c.playerinfo.dump());
    writeText(dir + "/levels.json", c.levels.dump());
    nlohmann::json ranking = c.ranking;
    if (ranking.is_null()) {
        ranking = nlohmann::json::array();
        // Scores fall from 5000 to 2600 in steps of 100, so the rows are already in order and
        // without ties.
        for (int i = 0; i < 25; ++i)
            ranking.push_back({{"playername", "Player" + std::to_string(i + 1)},
                               {"country", "TW"},
                               {"country_name", "Taiwan"},
                               {"gender", i % 2 ? "F" : "M"},
                               {"age", 6 + i % 5},
                               {"total_score", 5000 - 100 * i}});
    }
    writeText(dir + "/ranking_data.json", ranking.dump());
    if (c.withDatabase) writeQuizDatabase(dir + "/voc.sqlite");
    return dir;
}

}  // namespace wordlark::testing
