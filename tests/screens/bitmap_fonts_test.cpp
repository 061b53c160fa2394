// The app's bitmap font "FONT1", registered at start-up from the resource folder.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "support/fixtures.h"
#include "support/harness.h"
#include "support/picture_pixels.h"
#include "support/screen_readers.h"

namespace {

using wordlark::testing::Harness;
using wordlark::testing::PicturePixels;
using wordlark::testing::Rgba;
using wordlark::testing::TempDir;

TEST(AppBitmapFont, Font1HasEveryCharacterWithItsOffsets) {
    Harness h;
    const engine::BitmapFont* font = h.eng().fonts.find("FONT1");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->picture, "images/font_SmokyGlass_Medium_Gold.png");
    EXPECT_EQ(font->registration, 20);
    EXPECT_EQ(font->glyphs.size(), 57u);
    EXPECT_FALSE(h.consoleHasPrefix("bitmap font FONT1"));
    // The layout data's own offsets plus the registered shifts put each glyph on the line.
    struct Case {
        // The expected offset is the sum of both numbers: ':' gives 7 + 4 = 11, and the
        // apostrophe's negative shift brings 4 back to 0. '0' has no shift and checks that other
        // glyphs keep their own offset.
        char32_t c;
        float data, shift;
    } cases[] = {{U':', 7, 4}, {U',', 15, 14}, {U'.', 14, 15}, {U'\'', 4, -4}, {U'_', 21, 14}, {U'0', 0, 0}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(font->glyphs.at(c.c).yoffset, c.data + c.shift) << static_cast<char>(c.c);
}

// Each case differs only in the layout file, and all three must end the same way: one console
// line, then a text object that exists but holds no glyphs.
TEST(AppBitmapFont, MissingOrBadLayoutIsOneConsoleLineAndTextsStillWork) {
    struct Case {
        const char* content;  // nullptr: no file
        const char* line;
    } cases[] = {
        {nullptr, "bitmap font FONT1: cannot read font_SmokyGlass_Medium_Gold.json"},
        {"{\"glyphs\": [", "bitmap font FONT1: font_SmokyGlass_Medium_Gold.json: layout data is not JSON"},
        {"{\"glyphs\": []}",
         "bitmap font FONT1: font_SmokyGlass_Medium_Gold.json: layout data has no glyphs"},
    };
    for (const auto& c : cases) {
        // Declared before the harness, so the folder outlives the app that reads from it.
        TempDir dir;
        std::string resources = wordlark::testing::writeResourceFixture(dir.path() + "/res");
        // Written before the harness starts, because the font is registered at start-up. With a
        // null content nothing is written, which gives the unreadable-file case.
        if (c.content) std::ofstream(resources + "/font_SmokyGlass_Medium_Gold.json") << c.content;
        Harness h{{.resourceDir = resources}};
        EXPECT_EQ(h.consoleCount(c.line), 1u) << c.line;
        auto text = engine::newBitmapText(h.eng(), *h.eng().stage.overlay, "FONT1", "100", 10, 10);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->numChildren(), 0u);
        // A text without glyphs must still run its wobble to the end and remove itself, or callers
        // would leave empty objects on the stage.
        text->startWobble(h.eng().clock, engine::Wobble{});
        h.advance(1100);
        EXPECT_TRUE(text->isRemoved());
    }
}

}  // namespace

namespace {

// A picture to look at: FONT1 with its shifted punctuation, and a wobbling "100".
TEST(AppBitmapFontPicture, Font1Texts) {
    Harness h;
    auto& eng = h.eng();
    // Leftover particles would count as pixels unlike the background in the bands measured below.
    eng.particles().cleanUp();
    auto layer = eng.newGroup(*eng.stage.overlay);
    auto bg = eng.newRect(*layer, 160, 256, 320, 512);
    bg->fill = {0.15f, 0.35f, 0.55f, 1};
    ASSERT_TRUE(engine::newBitmapText(eng, *layer, "FONT1", "100", 160, 100, -5));
    ASSERT_TRUE(engine::newBitmapText(eng, *layer, "FONT1", "WORDLARK", 160, 180, -5));
    ASSERT_TRUE(engine::newBitmapText(eng, *layer, "FONT1", "A,B.C_D:E'F", 160, 260, -5));
    ASSERT_TRUE(engine::newBitmapText(eng, *layer, "FONT1", "Ha ha (Ou!)", 160, 340, -5));
    auto wobbling = engine::newBitmapText(eng, *layer, "FONT1", "100", 160, 430, -5);
    wobbling->startWobble(eng.clock, engine::Wobble{});
    // Far enough to catch the wobble under way, but short of its end, when the text removes itself
    // and the last band would be empty.
    h.advance(120);
    TempDir dir;
    const auto shot = pixelsShown(h, dir.path() + "/bitmap_font.png");
    const auto& area = eng.content;
    ASSERT_EQ(shot.width(), area.pixelWidth);
    // The fill above in bytes: 0.15, 0.35 and 0.55 times 255 give 38, 89 and 140.
    const Rgba background{38, 89, 140, 255};
    // A band of content units across the picture, in pixels.
    auto unlikeInBand = [&](float top, float bottom) {
        // Rows are scaled and shifted by the letterbox offset: at scale 2 and offset 0, units 92
        // to 108 become rows 184 to 216. Columns span the full width, so the background must reach
        // both sides.
        return shot.countUnlike(background, 0, static_cast<int>(top * area.scale + area.offsetY),
                                area.pixelWidth, static_cast<int>(bottom * area.scale + area.offsetY));
    };
    EXPECT_EQ(unlikeInBand(0, 40), 0) << "nothing above the first text";
    for (float line : {100.0f, 180.0f, 260.0f, 340.0f, 430.0f})
        EXPECT_GT(unlikeInBand(line - 8, line + 8), 200) << "glyphs at " << line;
}

}  // namespace
