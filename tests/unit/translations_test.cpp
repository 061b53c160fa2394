/*
 * Checks two lookups of on-screen text by key and language code. translate reads a table with one
 * column per language and gives an empty string when the key or column is missing, while uiText
 * falls back to English for a language outside its three. translationKeys and kLanguageColumns let
 * the tests walk the whole table, so a new key or column is checked without being named. The tests
 * share no state and run in any order.
 */
#include "app/translations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wordlark {
namespace {

// Keeps the views after each call returns, so translate has to hand out text that outlives the
// call, not a view of a temporary.
std::vector<std::string_view> labels(std::initializer_list<std::string_view> keys, std::string_view lang) {
    std::vector<std::string_view> out;
    for (std::string_view key : keys) out.push_back(translate(key, lang));
    return out;
}

using Texts = std::vector<std::string_view>;

TEST(Translations, ProfileLabelsInSimplifiedChinese) {
    EXPECT_EQ(labels({"Name", "Gender", "Age", "Country"}, "zh-Hans"),
              (Texts{"姓名", "性別", "年龄", "国家"}));
}

TEST(Translations, RankingHeaderInEnglish) {
    EXPECT_EQ(labels({"Player", "Gender", "Age", "Total Score"}, "en"),
              (Texts{"Player", "Gender", "Age", "Score"}));
}

TEST(Translations, RankingHeaderInTraditionalChinese) {
    EXPECT_EQ(labels({"Player", "Gender", "Age", "Total Score"}, "zh-Hant"),
              (Texts{"姓名", "性別", "年齡", "總積分"}));
    // Two keys may share one text: both give 姓名 here, while in English they read "Player" and
    // "Name".
    EXPECT_EQ(translate("Player", "zh-Hant"), translate("Name", "zh-Hant"));
}

TEST(Translations, ShownLanguagesOfEveryKey) {
    const struct {
        const char* key;
        const char* en;
        const char* hant;
        const char* hans;
    } cases[] = {
        {"yes", "Yes", "是", "是"},
        {"no", "No", "否", "否"},
        {"adult", "Adult", "成人", "成人"},
        {"kids", "Kids", "儿童", "儿童"},
        {"easy", "Easy", "容易", "容易"},
        {"medium", "Medium", "中等", "中等"},
        {"hard", "Hard", "困難", "困难"},
        {"expert", "Expert", "專家", "专家"},
        {"exit", "Exit the Application", "退出應用程序", "退出应用程序"},
        {"really", "Really Want to Exit?", "真的要退出", "真的要退出"},
        {"Player", "Player", "姓名", "姓名"},
        {"Name", "Name", "姓名", "姓名"},
        {"Gender", "Gender", "性別", "性別"},
        {"Age", "Age", "年齡", "年龄"},
        {"Total Score", "Score", "總積分", "总积分"},
        {"Level", "Level", "級別", "级别"},
        {"Country", "Country", "國家", "国家"},
        {"City", "City", "城市", "城市"},
        {"RECORDING", "Stop recording", "停止錄製", "停止录制"},
        {"Playing", "Pause playback", "暫停", "暂停"},
        {"Paused", "Resume playback", "重新開始", "恢复"},
        {"Idle", "Record", "錄音", "录音"},
        {"Saved", "Saved!", "已儲存！", "已保存！"},
        {"Offline list", "No connection: example players", "未連線：示範玩家", "未连接：示例玩家"},
    };
    std::set<std::string_view> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(translate(c.key, "en"), c.en);
        EXPECT_EQ(translate(c.key, "zh-Hant"), c.hant);
        EXPECT_EQ(translate(c.key, "zh-Hans"), c.hans);
        seen.insert(c.key);
    }
    const auto keys = translationKeys();
    // Compared as sets in both directions: a key added to the table without a row above fails, and
    // so does a row whose key has left the table.
    EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()), seen);
}

TEST(Translations, EveryKeyHasEveryColumnExceptLevel) {
    for (std::string_view key : translationKeys()) {
        for (std::size_t i = 0; i < kLanguageColumns.size(); ++i) {
            const std::string_view lang = kLanguageColumns[i];
            // "Level" has text only in the first three columns, so the order of kLanguageColumns
            // matters: at i = 3 its column must be absent and its translation empty.
            const bool expected = key != "Level" || i < 3;
            EXPECT_EQ(hasColumn(key, lang), expected) << key << " / " << lang;
            EXPECT_EQ(translate(key, lang).empty(), !expected) << key << " / " << lang;
        }
    }
}

TEST(Translations, NoFallbackForMissingColumnsOrUnknownKeys) {
    EXPECT_EQ(translate("Level", "fr"), "");
    EXPECT_FALSE(hasColumn("Level", "ko"));
    EXPECT_EQ(translate("Name", "sv"), "");
    EXPECT_EQ(translate("Name", ""), "");
    EXPECT_FALSE(hasColumn("Name", "EN"));
    // Keys are case-sensitive and "Total Score" keeps its space.
    EXPECT_EQ(translate("name", "en"), "");
    EXPECT_EQ(translate("Recording", "en"), "");
    EXPECT_EQ(translate("TotalScore", "en"), "");
    // There is no fallback, so this "Score" is the French column's own text, though it equals the
    // English one.
    EXPECT_EQ(translate("Total Score", "fr"), "Score");
    EXPECT_EQ(translate("", "en"), "");
}

TEST(Translations, ExtraColumnsHoldTheirOwnLanguage) {
    EXPECT_EQ(translate("yes", "de"), "Ja");
    // The first "no" is the key, the second the language code for Norwegian.
    EXPECT_EQ(translate("no", "no"), "Nei");
    EXPECT_EQ(translate("Name", "ja"), "名前");
    EXPECT_EQ(translate("Age", "ru"), "Возраст");
    EXPECT_EQ(translate("Country", "es"), "País");
    EXPECT_EQ(translate("yes", "ko"), "예");
}

TEST(InterfaceTexts, EveryKeyHasTheThreeInterfaceLanguagesAndOthersReadEnglish) {
    for (std::string_view key : uiTextKeys()) {
        for (const char* lang : {"en", "zh-Hant", "zh-Hans"})
            EXPECT_FALSE(uiText(key, lang).empty()) << key << lang;
        // Unlike translate, a language without its own texts gets the English one.
        EXPECT_EQ(uiText(key, "fr"), uiText(key, "en")) << key;
    }
    EXPECT_EQ(uiText("For grown-ups", "zh-Hant"), "家長專區");
    // The third argument is put into the text, here between "What is " and "?".
    EXPECT_EQ(uiText("gate ask", "en", "seven times six"), "What is seven times six?");
    EXPECT_TRUE(uiText("no such key", "en").empty());
}

}  // namespace
}  // namespace wordlark
