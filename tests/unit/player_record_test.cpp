/*
 * Checks how a player's values are read from the first element of a JSON array, how level results
 * are summed up, and how edits to a record are written. The reading tests go through one helper
 * with fixed device values, and a second helper states the complete fallback result. The edit
 * functions return new JSON, which is fed back through the same reader, so writers and reader have
 * to agree on keys and on what counts as connected.
 */
#include "net/player_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace wordlark {
namespace {

using nlohmann::json;

// The records parsed from text below store neither of these values, so meeting one in a result
// shows that the fallback was taken.
constexpr const char* kDevice = "Kim's tablet";
constexpr const char* kDeviceCountry = "NO";

// Takes the whole array, not a single record, so tests holding one record wrap it in json::array
// first.
PlayerValues valuesOf(const json& playerinfo) {
    return playerValuesFromRecord(playerinfo, kDevice, kDeviceCountry);
}

// Age has no separate unset state and reads 0, while a missing id is an empty optional and a
// missing city is told by hasCity.
void expectDefaults(const PlayerValues& v) {
    EXPECT_EQ(v.name, kDevice);
    EXPECT_EQ(v.country, kDeviceCountry);
    EXPECT_EQ(v.gender, "M");
    EXPECT_EQ(v.age, 0);
    EXPECT_FALSE(v.hasCity);
    EXPECT_EQ(v.city, "");
    EXPECT_FALSE(v.playerId.has_value());
}

TEST(PlayerValues, ConnectedRecordGivesStoredValues) {
    const json info = json::parse(R"([{"connected": true, "playername": "Lily", "country": "TW",
        "city": "Taipei", "age": 7, "gender": "F", "mysql_player_id": 4242, "playerid": 4242,
        "rank_position": 0}])");
    ASSERT_TRUE(isConnected(info));
    const PlayerValues v = valuesOf(info);
    EXPECT_EQ(v.name, "Lily");
    EXPECT_EQ(v.country, "TW");
    EXPECT_TRUE(v.hasCity);
    EXPECT_EQ(v.city, "Taipei");
    EXPECT_EQ(v.age, 7);
    EXPECT_EQ(v.gender, "F");
    EXPECT_EQ(v.playerId, 4242);
}

TEST(PlayerValues, ConnectedRecordWithEmptyNameAndCountryFallsBackToTheDevice) {
    // Fallback works field by field: an empty string counts as unset, yet the age and id beside it
    // are still taken. With no playerid key here, the id must come from mysql_player_id.
    const json info = json::parse(R"([{"connected": true, "playername": "", "country": "", "age": 5,
        "gender": "M", "mysql_player_id": 9}])");
    const PlayerValues v = valuesOf(info);
    EXPECT_EQ(v.name, kDevice);
    EXPECT_EQ(v.country, kDeviceCountry);
    EXPECT_EQ(v.age, 5);
    EXPECT_EQ(v.playerId, 9);
    EXPECT_FALSE(v.hasCity);
}

TEST(PlayerValues, RecordNotConnectedGivesDeviceDefaultsWhateverItHolds) {
    // Only the boolean true connects; a missing key, false, the string "true" and the number 1 do
    // not. The stored city must vanish too, since the defaults have none.
    const char* cases[] = {
        R"([{"playername": "Lily", "age": 7, "gender": "F", "mysql_player_id": 3, "city": "Oslo"}])",
        R"([{"connected": false, "playername": "Lily", "age": 7, "gender": "F", "mysql_player_id": 3}])",
        R"([{"connected": "true", "playername": "Lily"}])",
        R"([{"connected": 1, "playername": "Lily"}])",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const json info = json::parse(c);
        EXPECT_FALSE(isConnected(info));
        expectDefaults(valuesOf(info));
    }
}

TEST(PlayerValues, BadShapesCountAsNotConnected) {
    // A record outside an array is not accepted, and the last case is a JSON string whose text
    // looks like a connected array: it must not be parsed a second time.
    const char* cases[] = {
        "null",     "{}",     R"({"connected": true, "playername": "Lily"})",
        "[]",       "[null]", "[[]]",
        R"(["x"])", "42",     R"("[{\"connected\": true}]")",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const json info = json::parse(c);
        EXPECT_FALSE(isConnected(info));
        expectDefaults(valuesOf(info));
    }
}

TEST(PlayerValues, MistypedFieldsOfAConnectedRecordReadAsUnset) {
    // The record itself is connected, so each field has to fail its own type check. Digits in a
    // string are not converted: "7" leaves the age 0 and "55" leaves no id.
    const json info = json::parse(R"([{"connected": true, "playername": 12, "country": null,
        "city": 3, "age": "7", "gender": false, "mysql_player_id": "55"}])");
    const PlayerValues v = valuesOf(info);
    expectDefaults(v);
}

TEST(PlayerValues, NumbersOfAConnectedRecord) {
    // Fractions are cut, so 7.9 gives 7, and a value too large for its type reads as unset instead
    // of wrapping or being clamped. The id 18446744073709551615 would become -1 in a plain cast to
    // long long. The largest long long must come through exactly, which rules out a detour through
    // double, where it rounds up to 2^63.
    const struct {
        const char* age;
        int expectedAge;
        const char* id;
        std::optional<long long> expectedId;
    } cases[] = {
        {"7", 7, "12", 12},
        {"7.9", 7, "12.0", 12},
        {"-3", -3, "-1", std::nullopt},  // the service's ids start at 1
        {"8", 8, "0", std::nullopt},     // the shipped record's id

        {"99999999999", 0, "9223372036854775807", std::numeric_limits<long long>::max()},
        {"1e300", 0, "18446744073709551615", std::nullopt},
        {"0", 0, "1e30", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.age) + " / " + c.id);
        // The numbers are spliced in as text so that the parser picks signed, unsigned or floating
        // point from the way each is written.
        const json info = json::parse(std::string(R"([{"connected": true, "age": )") + c.age +
                                      R"(, "mysql_player_id": )" + c.id + "}]");
        const PlayerValues v = valuesOf(info);
        EXPECT_EQ(v.age, c.expectedAge);
        EXPECT_EQ(v.playerId, c.expectedId);
    }
}

TEST(PlayerValues, AnyStoredGenderIsKept) {
    // Only "M" means a boy; whatever else is stored is carried as it is.
    const json info = json::parse(R"([{"connected": true, "gender": "girl"}])");
    EXPECT_EQ(valuesOf(info).gender, "girl");
    EXPECT_STREQ(kBoyGender, "M");
    EXPECT_STRNE(kGirlGender, kBoyGender);
}

TEST(LevelSummary, SumsScoresAndFindsTheHighestCompletedLevel) {
    // Scores count whether or not the level is complete, but the level reached is the 1-based
    // place of the last complete one, and 1 if there is none. In the third case 500 + 200 + 700
    // gives 1400, and the gap at level 2 does not stop level 3 from counting.
    const struct {
        const char* levels;
        long long total;
        int reached;
    } cases[] = {
        {"[]", 0, 1},
        {R"([{"highscore": 300, "complete": false}, {"highscore": 0, "complete": false}])", 300, 1},
        {R"([{"highscore": 500, "complete": true}, {"highscore": 200, "complete": false},
            {"highscore": 700, "complete": true}, {"highscore": 0, "complete": false}])",
         1400, 3},
        {R"([{"highscore": 100, "complete": true}])", 100, 1},
        {R"([{"highscore": 100, "complete": false}, {"highscore": 100, "complete": true}])", 200, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        const LevelSummary s = levelSummary(json::parse(c.levels));
        EXPECT_EQ(s.total_score, c.total);
        EXPECT_EQ(s.level_reached, c.reached);
    }
}

TEST(LevelSummary, BadShapesAddNothing) {
    // An element that is not an object adds no score but keeps its place, so a complete level
    // after three such elements is level 4. The sum stops at the largest long long instead of
    // overflowing, and negative scores count: -5 and 12.7 give 7.
    const struct {
        const char* levels;
        long long total;
        int reached;
    } cases[] = {
        {"null", 0, 1},
        {R"({"highscore": 100, "complete": true})", 0, 1},
        {R"([null, 5, "x", {"highscore": 100, "complete": true}])", 100, 4},
        {R"([{"highscore": "100", "complete": "true"}, {"complete": 1}, {"highscore": 50}])", 50, 1},
        {R"([{"highscore": 9223372036854775807}, {"highscore": 10}])", std::numeric_limits<long long>::max(),
         1},
        {R"([{"highscore": -5}, {"highscore": 12.7}])", 7, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levels);
        const LevelSummary s = levelSummary(json::parse(c.levels));
        EXPECT_EQ(s.total_score, c.total);
        EXPECT_EQ(s.level_reached, c.reached);
    }
}

TEST(WithRecord, ReplacesOnlyTheFirstElement) {
    const json info = json::parse(R"([{"connected": false}, {"note": "kept", "n": [1, 2]}, 3])");
    const json record = json::parse(R"({"connected": true, "playername": "Lily"})");
    const json out = withRecord(info, record);
    ASSERT_TRUE(out.is_array());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], record);
    EXPECT_EQ(out[1], info[1]);
    EXPECT_EQ(out[2], 3);
}

TEST(WithRecord, EmptyOrNonArrayGivesOneElement) {
    const json record = json::parse(R"({"connected": true})");
    // Even a bare object is discarded, not wrapped and kept as the first element.
    for (const char* c : {"[]", "null", "{}", R"({"connected": false})", "\"text\""}) {
        SCOPED_TRACE(c);
        const json out = withRecord(json::parse(c), record);
        EXPECT_EQ(out, json::array({record}));
        // The size is asserted first because indexing a const array past its end is undefined. The
        // object check then catches an extra level of nesting, whatever the braces in the
        // comparison above produce.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(out[0].is_object());
    }
}

TEST(WithRecord, ARecordThatIsAnArrayStaysOneElement) {
    // An array is the case where a record could be spliced in as two elements or merged with the
    // outer list.
    const json record = json::array({1, 2});
    const json out = withRecord(json::array(), record);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], record);
}

TEST(RecordChanges, TheSessionsEditsReadBackAsTheValuesTheyCarry) {
    PlayerValues typed;
    typed.name = "Lily";
    typed.country = "DE";
    typed.age = 6;
    typed.gender = kGirlGender;
    // The profile's values over a record that had a city, an id and other keys of its own.
    const json before = {
        {"connected", false}, {"city", "Oslo"}, {"mysql_player_id", 4}, {"camera_allowed", true}};
    // The record starts unconnected, and the reader ignores such records, so the values read below
    // also prove that the profile edit marks it connected.
    const json profiled = withProfile(before, typed);
    const PlayerValues read = valuesOf(json::array({profiled}));
    EXPECT_EQ(read.name, "Lily");
    EXPECT_EQ(read.age, 6);
    EXPECT_EQ(read.gender, kGirlGender);
    EXPECT_FALSE(read.hasCity) << "a value without a city leaves the key out";
    EXPECT_EQ(read.playerId, 4);
    EXPECT_TRUE(recordFlag(profiled, "camera_allowed"));

    // A registration: a fresh install takes the registered values, a connected record keeps its own.
    PlayerValues sent = typed;
    sent.name = "Kim's tablet";
    for (const json& record : {json::object(), json(profiled)}) {
        const json registered = withRegistration(record, sent, 31);
        const PlayerValues v = valuesOf(json::array({registered}));
        EXPECT_EQ(v.playerId, 31);
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_EQ(registered.value("rank_position", -1), 0);
        EXPECT_EQ(v.name, record.empty() ? "Kim's tablet" : "Lily");
        const json forgotten = withoutPlayer(registered);
        EXPECT_FALSE(valuesOf(json::array({forgotten})).playerId.has_value());
        EXPECT_FALSE(forgotten.contains("playerid") || forgotten.contains("rank_position"));
        EXPECT_TRUE(withoutPlayerId(registered).contains("playerid")) << "only the id goes";
    }

    // Flags are the boolean true only; clearing one leaves the key out.
    EXPECT_FALSE(recordFlag({{"profile_pending", "yes"}}, "profile_pending"));
    EXPECT_FALSE(recordFlag(json::array(), "profile_pending"));
    const json pending = withFlag(json::object(), "profile_pending", true);
    EXPECT_TRUE(recordFlag(pending, "profile_pending"));
    EXPECT_FALSE(withFlag(pending, "profile_pending", false).contains("profile_pending"));
    // A first element that is not an object gives an empty object, so the flag and edit functions
    // can work on the result.
    EXPECT_EQ(playerRecordOf(json::array({1, 2})), json::object());
    EXPECT_EQ(playerRecordOf(json::array({pending})), pending);
}

}  // namespace
}  // namespace wordlark
