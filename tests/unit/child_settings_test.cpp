// What the grown-ups set for a child, as kept in the child's settings.json: every value read back as
// written, and anything else keeps its default with its key named.
#include "app/child_settings.h"

#include <gtest/gtest.h>

namespace wordlark {
namespace {

using nlohmann::json;

TEST(ChildSettings, ReadBackAsWrittenAndBadValuesKeepTheirDefaults) {
    ChildSettings changed;
    changed.music = false;
    changed.speakQuizWords = false;
    changed.quizClockSeconds = kQuizClockOff;
    changed.adverts = false;
    changed.language = "zh-Hans";
    EXPECT_EQ(ChildSettings::fromJson(changed.toJson()), changed);

    struct Case {
        json in;
        ChildSettings expected;
        std::string problems;
    } cases[] = {
        {json::object(), {}, ""},
        {"not an object", {}, ""},
        {{{"quiz_clock_seconds", 60}}, {.quizClockSeconds = 60}, ""},
        {{{"quiz_clock_seconds", 45}}, {}, "quiz_clock_seconds"},
        {{{"quiz_clock_seconds", "30"}}, {}, "quiz_clock_seconds"},
        {{{"music", "off"}, {"adverts", 0}}, {}, "music, adverts"},
        {{{"language", "fr"}}, {}, "language"},
        {{{"language", "zh-Hant"}, {"unknown", 1}}, {.language = "zh-Hant"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.dump());
        std::string problems;
        EXPECT_EQ(ChildSettings::fromJson(c.in, &problems), c.expected);
        EXPECT_EQ(problems, c.problems);
    }
}

TEST(ChildSettings, TheLanguageFollowsTheDeviceUnlessOneIsChosen) {
    EXPECT_EQ(interfaceLanguage({}, "zh-Hant"), "zh-Hant");
    EXPECT_EQ(interfaceLanguage({.language = "en"}, "zh-Hant"), "en");
    EXPECT_EQ(interfaceLanguage({.language = "zh-Hans"}, "en"), "zh-Hans");
}

}  // namespace
}  // namespace wordlark
