#pragma once
// Rules over the player files: the player's values taken from `playerinfo.json` (an array whose first
// element is the player record), the changes the player session makes to the record, the summary of the
// level table `levels.json`, and putting an edited record back into the array. Pure functions; none of
// them throws, whatever shape the JSON has.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace wordlark {

// "M" stands for a boy; every other value reads as a girl, and the app writes "F" for one.
inline constexpr const char* kBoyGender = "M";
inline constexpr const char* kGirlGender = "F";

// What the ranking service takes for the values a player chooses: a name of at most this many bytes of
// UTF-8, and an age from 0 up to this.
inline constexpr std::size_t kMaxNameBytes = 64;
inline constexpr int kMaxAge = 150;

struct PlayerValues {
    std::string name;
    std::string country;
    std::string city;
    bool hasCity = false;  // false when the record holds no city text (a save then leaves the key out)
    int age = 0;           // 0 means not given
    std::string gender{kBoyGender};
    std::optional<long long> playerId;  // the ranking service's id; none before registration
};

// True when the first element of `playerinfo` is an object whose `connected` is the boolean true.
// Anything else (not an array, empty, first element not an object, `connected` absent or not a boolean)
// counts as not connected.
bool isConnected(const nlohmann::json& playerinfo);

// Connected record: `playername` and `country` as stored, the device's values when they are empty or not
// text; `city`, `age`, `gender` and `mysql_player_id` as stored (a missing or mistyped value reads as no
// city, age 0, "M" and no id; an id below 1 is no id). Not connected: device name, device country, "M", age
// 0, no city, no id.
PlayerValues playerValuesFromRecord(const nlohmann::json& playerinfo, std::string_view deviceName,
                                    std::string_view deviceCountry);

struct LevelSummary {
    long long total_score = 0;
    int level_reached = 1;
};

// `total_score`: the sum of every entry's numeric `highscore` (other entries add nothing).
// `level_reached`: the highest 1-based index whose entry has `complete` true; 1 when none has.
// A value that is not an array summarises as an empty table.
LevelSummary levelSummary(const nlohmann::json& levels);

// The player record of `playerinfo`: its first element when that is an object, else an empty object.
nlohmann::json playerRecordOf(const nlohmann::json& playerinfo);

// `record` holding the values typed in the profile (name, country, city, age, gender), connected. A
// value without a city leaves the key out.
nlohmann::json withProfile(nlohmann::json record, const PlayerValues& typed);
// `record` after the service registered `sent` as player `id`: connected, with the id and a rank of 0. A
// record that was not connected (a fresh install) takes the registered values too.
nlohmann::json withRegistration(nlohmann::json record, const PlayerValues& sent, long long id);
// `record` without the player id (the service refused its key; a registration gives a new one).
nlohmann::json withoutPlayerId(nlohmann::json record);
// `record` without anything that names the player at the service (id, the id's copy, the rank).
nlohmann::json withoutPlayer(nlohmann::json record);
// A flag of the record: true only for the boolean true under `key`.
bool recordFlag(const nlohmann::json& record, const char* key);
// `record` with the flag set (true) or left out (false).
nlohmann::json withFlag(nlohmann::json record, const char* key, bool on);

// `playerinfo` with its first element replaced by `record`, later elements unchanged. An empty or
// non-array `playerinfo` gives a one-element array.
nlohmann::json withRecord(const nlohmann::json& playerinfo, const nlohmann::json& record);

}  // namespace wordlark
