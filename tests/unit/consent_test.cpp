// The grown-up's answer as the player record and the settings keep it: old files read as "not asked" and
// keep every key, the date is a calendar date, and a recorded answer comes from the settings file or the
// environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/settings.h"
#include "net/consent.h"
#include "net/player_record.h"
#include "support/harness.h"

namespace wordlark {
namespace {

using nlohmann::json;

// Each row hands consentFromRecord a whole playerinfo value and lists the answer, photo agreement
// and date expected back. A value of the wrong type or an unknown word must read as NotAsked, so
// that a damaged file never counts as a grown-up's yes.
TEST(ConsentRecord, AnswersReadFromTheRecord) {
    struct Case {
        const char* what;
        json playerinfo;
        ConsentAnswer answer;
        bool photo;
        const char* date;
    };
    const json old = {{"connected", true}, {"playername", "Mia"}, {"mysql_player_id", 7}};
    // The outer json::array is needed: from bare braces nlohmann would make an object of a list
    // whose elements are all pairs that start with a string, and the reader expects an array
    // holding one record.
    const Case cases[] = {
        {"a file from before the answer", json::array({old}), ConsentAnswer::NotAsked, false, ""},
        {"the shipped record", json::array({{{"connected", false}}}), ConsentAnswer::NotAsked, false, ""},
        {"board with the photo",
         json::array({{{"consent", "board"}, {"consent_date", "2026-03-01"}, {"consent_photo", true}}}),
         ConsentAnswer::Board, true, "2026-03-01"},
        {"board without the photo", json::array({{{"consent", "board"}, {"consent_photo", false}}}),
         ConsentAnswer::Board, false, ""},
        {"device", json::array({{{"consent", "device"}, {"consent_date", "2026-03-02"}}}),
         ConsentAnswer::Device, false, "2026-03-02"},
        {"a photo flag that is not a boolean",
         json::array({{{"consent", "board"}, {"consent_photo", "yes"}}}), ConsentAnswer::Board, false, ""},
        {"an unknown answer", json::array({{{"consent", "Board"}, {"consent_photo", true}}}),
         ConsentAnswer::NotAsked, false, ""},
        {"an answer that is not text", json::array({{{"consent", true}}}), ConsentAnswer::NotAsked, false,
         ""},
        {"not an array", json::object({{"consent", "board"}}), ConsentAnswer::NotAsked, false, ""},
        {"an empty array", json::array(), ConsentAnswer::NotAsked, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Consent got = consentFromRecord(c.playerinfo);
        EXPECT_EQ(got.answer, c.answer);
        // The photo is compared through sharesPhoto(), not through the stored flag. The row with
        // "Board" in a capital carries consent_photo true and still expects false, because the
        // flag counts for nothing without a recognised answer.
        EXPECT_EQ(got.sharesPhoto(), c.photo);
        EXPECT_EQ(got.date, c.date);
    }
}

// The record goes through withConsent three times, each result feeding the next, so that
// overwriting an earlier answer and taking it away again are both covered. withConsent works on
// the single record, while consentFromRecord takes the array around it.
TEST(ConsentRecord, WritingTheAnswerKeepsEveryOtherKey) {
    const json old = {{"connected", true},
                      {"playername", "Mia"},
                      {"city", "Taipei"},
                      {"mysql_player_id", 7},
                      {"something new", {1, 2}}};
    json rec = withConsent(old, {ConsentAnswer::Board, "2026-01-02", true});
    EXPECT_EQ(rec["consent"], "board");
    EXPECT_EQ(rec["consent_date"], "2026-01-02");
    EXPECT_EQ(rec["consent_photo"], true);
    // On a non-const json a missing key is inserted as null by rec[key]; none of the old values is
    // null, so a dropped key still fails here.
    for (const auto& [key, value] : old.items()) EXPECT_EQ(rec[key], value) << key;
    // "device" never keeps a photo agreement.
    rec = withConsent(rec, {ConsentAnswer::Device, "2026-01-03", true});
    EXPECT_EQ(rec["consent"], "device");
    EXPECT_EQ(rec["consent_photo"], false);
    EXPECT_EQ(withConsent(rec, {}), old) << "not asked removes exactly the three keys";
    // The values the rules read from the record are those of before.
    const PlayerValues before = playerValuesFromRecord(json::array({old}), "Dev", "US");
    const PlayerValues after =
        playerValuesFromRecord(json::array({withConsent(old, {ConsentAnswer::Board, "x", 1})}), "Dev", "US");
    EXPECT_EQ(after.name, before.name);
    EXPECT_EQ(after.playerId, before.playerId);
    EXPECT_EQ(after.city, before.city);
}

// The expected days are UTC days, whatever the time zone of the machine. 86399 is the last second
// of day 0 and 86400 the first of day 1. -1 must round down to the day before 1970; a division
// that truncates towards zero would give 1970-01-01.
TEST(ConsentRecord, TheDateIsTheCalendarDay) {
    const std::pair<long long, const char*> cases[] = {
        {0, "1970-01-01"},          {86399, "1970-01-01"},      {86400, "1970-01-02"},
        {951782400, "2000-02-29"},  {1709164800, "2024-02-29"}, {1735689599, "2024-12-31"},
        {1735689600, "2025-01-01"}, {4102444800, "2100-01-01"}, {-1, "1969-12-31"},
    };
    for (const auto& [seconds, date] : cases) EXPECT_EQ(consentDate(seconds), date) << seconds;
}

// Environment variables belong to the whole process, so both are cleared before and after a test;
// one left set would override the settings file in a later test.
class RecordedConsent : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        ::unsetenv("WORDLARK_CONSENT");
        ::unsetenv("WORDLARK_CONSENT_PHOTO");
    }
    std::string file(const std::string& text) {
        std::string path = dir_.path() + "/settings.json";
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is handed on. Each row overwrites the same file.
        std::ofstream(path) << text;
        return path;
    }
    testing::TempDir dir_;
};

TEST_F(RecordedConsent, FromTheSettingsFileOrTheEnvironment) {
    struct Case {
        const char* fileText;  // nullptr: no file
        const char* env;
        const char* envPhoto;
        const char* consent;
        bool photo;
        bool warned;
    };
    // The environment wins over the file: in the sixth row the file says board with the photo, the
    // variables say device and off, and device without a photo comes out.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "", false, false},  // by default a grown-up is asked
        {R"({"consent":"board","consent_photo":true})", nullptr, nullptr, "board", true, false},
        {R"({"consent":"device"})", nullptr, nullptr, "device", false, false},
        {nullptr, "board", nullptr, "board", false, false},
        {nullptr, "board", "on", "board", true, false},
        {R"({"consent":"board","consent_photo":true})", "device", "off", "device", false, false},
        {nullptr, "yes", nullptr, "", false, true},  // not an answer: asked, with a warning
        {R"({"consent":"everything"})", nullptr, nullptr, "", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fileText ? c.fileText : "-") + " / " + (c.env ? c.env : "-"));
        // Without this the last row would still see "yes" from the row before it and could get its
        // warning from there instead of from its file.
        clear();
        if (c.env) ::setenv("WORDLARK_CONSENT", c.env, 1);
        if (c.envPhoto) ::setenv("WORDLARK_CONSENT_PHOTO", c.envPhoto, 1);
        std::string warnings;
        const Settings s = Settings::load(c.fileText ? file(c.fileText) : std::string(), &warnings);
        EXPECT_EQ(s.consent, c.consent);
        EXPECT_EQ(s.consentPhoto, c.photo);
        // Only the word "consent" is looked for, so the wording may change and warnings about
        // other settings do not fail a row.
        EXPECT_EQ(warnings.find("consent") != std::string::npos, c.warned) << warnings;
    }
}

}  // namespace
}  // namespace wordlark
