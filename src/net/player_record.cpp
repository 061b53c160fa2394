/*
 * Reads player values and level totals from JSON of any shape and builds edited copies of the
 * player record. Small typed readers return nothing for a missing or mistyped member, which leaves
 * the choice of default to each caller. An edit takes the record out of the array, passes it by
 * value through one or more of the with/without functions, and puts it back with withRecord; the
 * caller's own JSON stays unchanged unless it assigns the result.
 */
#include "net/player_record.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace wordlark {

namespace {

// The player record, or null when `playerinfo` has none of the right shape.
const nlohmann::json* recordOf(const nlohmann::json& playerinfo) {
    if (!playerinfo.is_array() || playerinfo.empty()) return nullptr;
    const nlohmann::json& first = playerinfo.front();
    return first.is_object() ? &first : nullptr;
}

// The result points into `object`, so it is good only while that object lives and is not changed.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> textOf(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A JSON number as a whole number of type T: fractions are cut off; a value outside T's range, NaN or a
// non-number gives none.
template <typename T>
std::optional<T> wholeNumberOf(const nlohmann::json* value) {
    if (value == nullptr) return std::nullopt;
    // Must come before the integer test, which is also true for unsigned numbers: a value above
    // the signed 64-bit range would be read there as a negative one.
    if (value->is_number_unsigned()) {
        const auto n = value->get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
        return static_cast<T>(n);
    }
    if (value->is_number_integer()) {
        const auto n = value->get<std::int64_t>();
        if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return std::nullopt;
        return static_cast<T>(n);
    }
    if (value->is_number_float()) {
        // Cutting the fraction first makes the range test see the very value that is cast:
        // 2147483647.5 still fits an int. The test must precede the cast, because casting a double
        // outside T's range is undefined.
        const double d = std::trunc(value->get<double>());
        // T's bounds compared as doubles. When T has more digits than a double, its max rounds up to a
        // power of two that T cannot hold, so that bound is exclusive.
        constexpr bool exactMax = std::numeric_limits<T>::digits <= std::numeric_limits<double>::digits;
        constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
        constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
        if (!std::isfinite(d) || d < low || (exactMax ? d > high : d >= high)) return std::nullopt;
        return static_cast<T>(d);
    }
    return std::nullopt;
}

long long saturatingAdd(long long a, long long b) {
    // The limit is compared with the other operand moved across, since adding first could
    // overflow, which is undefined for signed numbers.
    if (b > 0 && a > std::numeric_limits<long long>::max() - b) return std::numeric_limits<long long>::max();
    if (b < 0 && a < std::numeric_limits<long long>::min() - b) return std::numeric_limits<long long>::min();
    return a + b;
}

}  // namespace

bool isConnected(const nlohmann::json& playerinfo) {
    const nlohmann::json* record = recordOf(playerinfo);
    return record != nullptr && recordFlag(*record, "connected");
}

PlayerValues playerValuesFromRecord(const nlohmann::json& playerinfo, std::string_view deviceName,
                                    std::string_view deviceCountry) {
    PlayerValues values;
    // The device's values go in first, so an unconnected record, or an empty or mistyped stored
    // name or country, simply leaves them standing.
    values.name = deviceName;
    values.country = deviceCountry;
    if (!isConnected(playerinfo)) return values;

    // The pointer needs no null test here: isConnected was true only because recordOf found a
    // record.
    const nlohmann::json& record = *recordOf(playerinfo);
    if (auto name = textOf(record, "playername"); name && !name->empty()) values.name = std::move(*name);
    if (auto country = textOf(record, "country"); country && !country->empty())
        values.country = std::move(*country);
    if (auto city = textOf(record, "city")) {
        values.city = std::move(*city);
        values.hasCity = true;
    }
    values.age = wholeNumberOf<int>(member(record, "age")).value_or(0);
    if (auto gender = textOf(record, "gender")) values.gender = std::move(*gender);
    // The service gives ids from 1; the shipped record's 0 (or anything below 1) is no id.
    if (auto id = wholeNumberOf<long long>(member(record, "mysql_player_id")); id && *id > 0)
        values.playerId = id;
    return values;
}

LevelSummary levelSummary(const nlohmann::json& levels) {
    LevelSummary summary;
    if (!levels.is_array()) return summary;
    int index = 0;
    for (const nlohmann::json& entry : levels) {
        // Counted before the shape test, so a malformed entry still takes up its level number.
        // With entries 1 and 3 complete and a string as entry 2, the level reached is 3.
        ++index;
        if (!entry.is_object()) continue;
        // The score counts whether or not the level is complete, and a fractional one loses its
        // fraction: 10.9 adds 10.
        if (auto score = wholeNumberOf<long long>(member(entry, "highscore")))
            summary.total_score = saturatingAdd(summary.total_score, *score);
        const nlohmann::json* complete = member(entry, "complete");
        if (complete != nullptr && complete->is_boolean() && complete->get<bool>())
            summary.level_reached = index;
    }
    return summary;
}

nlohmann::json withRecord(const nlohmann::json& playerinfo, const nlohmann::json& record) {
    if (!playerinfo.is_array() || playerinfo.empty()) return nlohmann::json::array({record});
    nlohmann::json result = playerinfo;
    // Replaces the first element even when it was not an object.
    result.front() = record;
    return result;
}

nlohmann::json playerRecordOf(const nlohmann::json& playerinfo) {
    const nlohmann::json* record = recordOf(playerinfo);
    return record ? *record : nlohmann::json::object();
}

nlohmann::json withProfile(nlohmann::json record, const PlayerValues& typed) {
    if (!record.is_object()) record = nlohmann::json::object();
    record["connected"] = true;
    record["playername"] = typed.name;
    record["country"] = typed.country;
    // The incoming record may still hold an earlier city, so having none must remove the key, not
    // just skip writing it.
    if (typed.hasCity)
        record["city"] = typed.city;
    else
        record.erase("city");
    record["age"] = typed.age;
    record["gender"] = typed.gender;
    return record;
}

nlohmann::json withRegistration(nlohmann::json record, const PlayerValues& sent, long long id) {
    if (!record.is_object()) record = nlohmann::json::object();
    // Has to be tested before `connected` is set below. A connected record keeps its stored
    // profile even where it differs from `sent`; the city is left alone in both cases.
    if (!recordFlag(record, "connected")) {
        record["playername"] = sent.name;
        record["country"] = sent.country;
        record["gender"] = sent.gender;
        record["age"] = sent.age;
    }
    record["connected"] = true;
    // The id is stored under two keys, but playerValuesFromRecord reads only this one.
    record["mysql_player_id"] = id;
    record["playerid"] = id;
    record["rank_position"] = 0;
    return record;
}

nlohmann::json withoutPlayerId(nlohmann::json record) {
    // `connected` and the profile stay, so playerValuesFromRecord still gives the stored name but
    // no id, and a later withRegistration leaves that profile as it is.
    if (record.is_object()) record.erase("mysql_player_id");
    return record;
}

nlohmann::json withoutPlayer(nlohmann::json record) {
    if (record.is_object())
        for (const char* key : {"mysql_player_id", "playerid", "rank_position"}) record.erase(key);
    return record;
}

bool recordFlag(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return false;
    const nlohmann::json* value = member(record, key);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

nlohmann::json withFlag(nlohmann::json record, const char* key, bool on) {
    if (!record.is_object()) record = nlohmann::json::object();
    // Off is stored as a missing key, which recordFlag reads the same as false.
    if (on)
        record[key] = true;
    else
        record.erase(key);
    return record;
}

}  // namespace wordlark
