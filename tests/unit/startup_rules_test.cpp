// The content size table and the interface-language choice.
#include <gtest/gtest.h>

#include "app/content_size.h"
#include "app/language.h"

using namespace wordlark;

TEST(ContentSize, EveryRowAndItsBoundaries) {
    struct Case {
        const char* model;
        int pw, ph;
        int w, h;
    } cases[] = {
        {"iPad", 1536, 2048, 360, 480},  // iPad whatever its pixels
        {"iPad Pro", 640, 1200, 360, 480},
        {"iPhone", 640, 960, 320, 480},  // exactly 960 is not taller
        {"iPhone", 640, 961, 320, 568},
        {"iPod touch", 640, 1136, 320, 568},
        {"iPhone", 320, 480, 320, 480},
        {"Pixel", 1000, 1720, 320, 512},  // ratio exactly 1.72 is not above it
        {"Pixel", 1080, 1920, 320, 570},  // 16:9
        {"Tab", 1200, 1920, 320, 512},    // 16:10
        {"Desktop", 640, 1024, 320, 512},
        {"ipad", 1536, 2048, 320, 512},  // case matters: not an iPad row
    };
    for (const auto& c : cases) {
        auto s = contentSizeFor(c.model, c.pw, c.ph);
        EXPECT_EQ(s.width, c.w) << c.model << " " << c.pw << "x" << c.ph;
        EXPECT_EQ(s.height, c.h) << c.model << " " << c.pw << "x" << c.ph;
    }
}

TEST(Language, PreferenceTable) {
    struct Case {
        const char* pref;
        const char* lang;
    } cases[] = {
        {"zh_TW", "zh-Hant"},      {"zh-HK", "zh-Hant"}, {"zh_HK", "zh-Hant"}, {"zh-Hant-TW", "zh-Hant"},
        {"zh-Hans-CN", "zh-Hans"}, {"zh_CN", "zh-Hant"}, {"zh-CN", "zh-Hant"}, {"en-GB", "en"},
        {"en-US", "en"},           {"fr-FR", "zh-Hant"}, {"de-DE", "zh-Hant"}, {"", "zh-Hant"},
        {"EN-us", "zh-Hant"},  // plain, case-sensitive substring tests
    };
    for (const auto& c : cases) EXPECT_EQ(chooseLanguage(c.pref), c.lang) << c.pref;
}
