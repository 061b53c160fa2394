// Bitmap fonts: reading layout data, laying texts out one child per character, drawing glyphs from the
// picture, and the per-character wobble that removes the text when it ends.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/text/bitmap_font.h"
#include "engine/text/glyph_sprite.h"
#include "unit/recording_renderer.h"

namespace {

using engine::BitmapFonts;
using engine::BitmapText;
using engine::GlyphSprite;
using wordlark::testing::RecordingRenderer;

// Three digits and a lower-case a, in a 200 x 100 picture.
const char* kLayout = R"({"picture":"images/font.png","size":44,"lineHeight":50,"base":39,"glyphs":[
 {"ch":"0","x":0,"y":0,"w":32,"h":45,"xoffset":-2,"yoffset":0,"xadvance":31},
 {"ch":"1","x":32,"y":0,"w":22,"h":45,"xoffset":-3,"yoffset":0,"xadvance":23},
 {"ch":"a","x":54,"y":10,"w":35,"h":35,"xoffset":-2,"yoffset":10,"xadvance":36},
 {"ch":":","x":100,"y":50,"w":17,"h":35,"xoffset":-3,"yoffset":11,"xadvance":15}]})";

// Shared set-up: a recording renderer and one font registered as "F" from `kLayout`. `text` builds
// a BitmapText on both of them, so texts should not outlive the Fonts object they came from.
struct Fonts {
    Fonts() {
        // The size of the font picture, by which the draw test divides: a glyph at x 32 starts at
        // u 32 / 200.
        renderer.sizes["images/font.png"] = {200, 100};
        std::string error;
        // The map holds vertical offsets added to a glyph's own yoffset: ':' has 11 in the data
        // and ends at 15, '0' has 0 and ends at -1. The 20 is the registration value, used as the
        // advance of a space or of a character the font lacks.
        EXPECT_TRUE(fonts.registerFont("F", kLayout, "", {{U':', 4}, {U'0', -1}}, 20, &error)) << error;
    }
    // Dereferences the lookup unchecked, which holds because the constructor registered "F";
    // `find` gives null for a name whose registration failed.
    const engine::BitmapFont& font() const { return *fonts.find("F"); }
    std::shared_ptr<BitmapText> text(const std::string& s, float spacing = 0, bool centred = true) {
        return std::make_shared<BitmapText>(renderer, font(), s, spacing, centred);
    }
    RecordingRenderer renderer;
    BitmapFonts fonts;
};

// The index counts drawn children, not characters: in "1 1" the second digit is glyph 1, because
// the space has no child. The cast is unchecked and relies on a text's children being glyph
// sprites.
const GlyphSprite& glyph(const BitmapText& t, size_t i) {
    return static_cast<const GlyphSprite&>(*t.children().at(i));
}

TEST(BitmapFonts, LayoutDataWithVerticalOffsets) {
    Fonts f;
    const auto& font = f.font();
    EXPECT_EQ(font.picture, "images/font.png");
    EXPECT_EQ(font.glyphs.size(), 4u);
    EXPECT_FLOAT_EQ(font.lineHeight, 50);
    EXPECT_EQ(font.registration, 20);
    EXPECT_FLOAT_EQ(font.glyph(U':')->yoffset, 15) << "11 in the data, 4 lower";
    EXPECT_FLOAT_EQ(font.glyph(U'0')->yoffset, -1) << "negative offsets move up";
    EXPECT_FLOAT_EQ(font.glyph(U'1')->yoffset, 0);
    // Compares addresses: 'A' must give the very entry of 'a', not a copy. 'b' has no entry in
    // either case, so it stays null.
    EXPECT_EQ(font.glyph(U'A'), font.glyph(U'a')) << "a letter the font lacks takes its other case";
    EXPECT_EQ(font.glyph(U'b'), nullptr);
}

TEST(BitmapFonts, BadLayoutDataIsRefusedWithAReason) {
    struct Case {
        const char* data;
        const char* reason;
    } cases[] = {
        {"", "layout data is not JSON"},
        {"{\"glyphs\": [", "layout data is not JSON"},
        {"[1, 2]", "layout data is not an object"},
        {R"({"picture":"p.png"})", "layout data has no glyphs"},
        {R"({"picture":"p.png","glyphs":[]})", "layout data has no glyphs"},
        {R"({"glyphs":[{"ch":"0","w":1,"h":1}]})", "layout data names no picture"},
        {R"({"picture":"p.png","glyphs":[{"w":1,"h":1}]})", "glyph 1 has no single character"},
        {R"({"picture":"p.png","glyphs":[{"ch":"0"},{"ch":"12"}]})", "glyph 2 has no single character"},
        {R"({"picture":"p.png","glyphs":[{"ch":"0","w":-3,"h":1}]})", "glyph 1 has a negative rectangle"},
    };
    // A new BitmapFonts for each case, so the null lookup at the end speaks for this case alone.
    // The reasons count glyphs from 1: with "0" followed by "12" it is glyph 2 that is refused.
    for (const auto& c : cases) {
        BitmapFonts fonts;
        std::string error;
        EXPECT_FALSE(fonts.registerFont("F", c.data, "", {}, 20, &error)) << c.data;
        EXPECT_EQ(error, c.reason) << c.data;
        EXPECT_EQ(fonts.find("F"), nullptr) << "nothing registered";
    }
}

TEST(BitmapFonts, PictureArgumentWinsOverTheLayoutsOwn) {
    BitmapFonts fonts;
    ASSERT_TRUE(fonts.registerFont("F", kLayout, "images/other.png", {}, 20));
    EXPECT_EQ(fonts.find("F")->picture, "images/other.png");
}

TEST(BitmapTexts, OneChildPerCharacterCentredWithSpacing) {
    Fonts f;
    auto t = f.text("100", -5);
    ASSERT_EQ(t->numChildren(), 3u);
    // Advances 23 + 31 + 31, two gaps of -5: 75 wide, centred on 0.
    EXPECT_FLOAT_EQ(t->textSize().w, 75);
    EXPECT_FLOAT_EQ(t->textSize().h, 50);
    // Half of the 75 width. A child's x and y are its centre, so each expected x is left edge +
    // pen + xoffset + half the glyph's width.
    const float left = -37.5f;
    EXPECT_FLOAT_EQ(glyph(*t, 0).x, left + -3 + 11);           // pen 0, xoffset -3, half of 22
    EXPECT_FLOAT_EQ(glyph(*t, 1).x, left + 23 - 5 + -2 + 16);  // pen 18
    EXPECT_FLOAT_EQ(glyph(*t, 2).x, left + 49 - 5 + -2 + 16);  // pen 44
    // One line is 50 high and centred, so its top is at -25; half of the glyph's 45 puts the
    // centre at -2.5.
    EXPECT_FLOAT_EQ(glyph(*t, 0).y, -25 + 22.5f);
    EXPECT_FLOAT_EQ(glyph(*t, 1).y, -25 + -1 + 22.5f) << "with its vertical offset";
    // The child is as wide as its rectangle in the picture (22), not as its advance (23).
    EXPECT_FLOAT_EQ(glyph(*t, 0).width, 22);
    EXPECT_EQ(glyph(*t, 2).character(), U'0');
}

TEST(BitmapTexts, SpacesLinesAndLeftFlow) {
    Fonts f;
    auto spaced = f.text("1 1");
    ASSERT_EQ(spaced->numChildren(), 2u) << "a space draws nothing";
    EXPECT_FLOAT_EQ(spaced->textSize().w, 23 + 20 + 23) << "it advances by the registration value";
    auto unknown = f.text("1#1");
    EXPECT_FLOAT_EQ(unknown->textSize().w, 66) << "so does a character the font lacks";

    auto lines = f.text("1\n00");
    ASSERT_EQ(lines->numChildren(), 3u);
    EXPECT_FLOAT_EQ(lines->textSize().h, 100);
    // Two lines of 50 make the block 100 high, from -50 to 50. The first line's glyph centre is at
    // -27.5, and the second line starts at 0.
    EXPECT_FLOAT_EQ(glyph(*lines, 0).y, -50 + 22.5f);
    EXPECT_FLOAT_EQ(glyph(*lines, 1).y, 0 + -1 + 22.5f);
    // The line "1" is 23 wide and so starts at -11.5, although the line below it is 62 wide.
    EXPECT_FLOAT_EQ(glyph(*lines, 0).x, -11.5f - 3 + 11) << "each line centred on its own";

    auto flowing = f.text("1", 0, false);
    EXPECT_FLOAT_EQ(glyph(*flowing, 0).x, -3 + 11) << "left flow starts at the position";
    EXPECT_EQ(f.text("")->numChildren(), 0u);
}

TEST(BitmapTexts, GlyphsDrawTheirRectangleOfThePictureInOneCall) {
    Fonts f;
    auto t = f.text("1a");
    {
        // The block ends the context before the recorded calls are read, so anything it hands over
        // only at its end is counted too.
        engine::DrawContext ctx(f.renderer);
        t->draw(ctx, engine::Affine{}, 0.5f);
    }
    ASSERT_EQ(f.renderer.calls.size(), 1u) << "both glyphs share the picture";
    const auto& v = f.renderer.calls[0].vertices;
    // Four corners for each glyph: 0 to 3 belong to '1' and 4 to 7 to 'a'.
    ASSERT_EQ(v.size(), 8u);
    // uv in the plain-size picture: x / 200, y / 100.
    EXPECT_FLOAT_EQ(v[0].u, 32.0f / 200);
    // Corner 2 lies opposite corner 0: the rectangle of '1' runs from x 32 to 32 + 22 = 54 and
    // down to y 45.
    EXPECT_FLOAT_EQ(v[2].u, 54.0f / 200);
    EXPECT_FLOAT_EQ(v[2].v, 45.0f / 100);
    EXPECT_FLOAT_EQ(v[4].u, 54.0f / 200);
    EXPECT_FLOAT_EQ(v[4].v, 10.0f / 100);
    // The 0.5 given to `draw` arrives as the alpha of the vertices.
    EXPECT_FLOAT_EQ(v[0].a, 0.5f);
}

TEST(Wobble, StaysWithinItsRangesAndRunsAlongTheText) {
    engine::Wobble w{15, 0.5f, 0.5f, 8, 16, 300, 1000};
    // The scale limits and maxDy start outside the values expected of them, so a pose has to move
    // them there. With maxDy starting at 0, the check that the text comes back to its place could
    // not fail on a hop that stays above it.
    float maxRot = 0, maxDx = 0, minDy = 0, maxDy = -1, minXs = 2, maxXs = 0, minYs = 2, maxYs = 0;
    // Steps of 1 ms cover more than three swings of 300 ms, close enough together to meet each
    // extreme within the 0.01 allowed below.
    for (double t = 0; t <= 1000; t += 1) {
        engine::WobblePose p = engine::wobblePose(w, t, 0);
        maxRot = std::max(maxRot, std::fabs(p.rotation));
        maxDx = std::max(maxDx, std::fabs(p.dx));
        minDy = std::min(minDy, p.dy);
        maxDy = std::max(maxDy, p.dy);
        minXs = std::min(minXs, p.xScale);
        maxXs = std::max(maxXs, p.xScale);
        minYs = std::min(minYs, p.yScale);
        maxYs = std::max(maxYs, p.yScale);
        EXPECT_NEAR(p.xScale - 1, -(p.yScale - 1), 1e-5f) << "squash and stretch";
    }
    EXPECT_NEAR(maxRot, 15, 0.01f);
    EXPECT_NEAR(maxDx, 8, 0.01f);
    EXPECT_NEAR(minDy, -16, 0.01f);
    EXPECT_NEAR(maxDy, 0, 0.01f) << "it hops up from its place, never below";
    EXPECT_NEAR(minXs, 0.5f, 0.01f);
    EXPECT_NEAR(maxXs, 1.5f, 0.01f);
    EXPECT_NEAR(minYs, 0.5f, 0.01f);
    EXPECT_NEAR(maxYs, 1.5f, 0.01f);
    // One full swing every 300 ms; the next character a quarter swing behind.
    EXPECT_NEAR(engine::wobblePose(w, 75, 0).rotation, 15, 1e-3f);
    EXPECT_NEAR(engine::wobblePose(w, 375, 0).rotation, 15, 1e-3f);
    EXPECT_NEAR(engine::wobblePose(w, 150, 1).rotation, 15, 1e-3f);
    engine::Wobble still = w;
    // At frequency 0 the pose must not depend on time. The comparison would also fail on a NaN
    // from a division by zero, as NaN equals nothing.
    still.frequency = 0;
    EXPECT_FLOAT_EQ(engine::wobblePose(still, 10, 0).rotation, engine::wobblePose(still, 500, 0).rotation);
}

TEST(Wobble, MovesEachCharacterEveryFrameThenRemovesTheText) {
    Fonts f;
    engine::Scheduler clock;
    auto parent = std::make_shared<engine::Group>();
    auto t = f.text("100", -5);
    // The wobble ends by removing the text from its parent; `t` keeps the object alive so that it
    // can still be asked afterwards.
    parent->insertObject(t);
    int ended = 0;
    int owner = 0;
    engine::Wobble w;
    t->startWobble(
        clock, w, [&] { ++ended; }, &owner);
    // The resting place to which each pose is added. The glyph's own x and y change every frame
    // and cannot serve as the reference.
    const engine::Vec2 home = glyph(*t, 1).home;
    // One app frame. The time is set first because the pose is compared with `wobblePose` at the
    // same `now`; due timers then fire before the frame tasks run.
    auto frame = [&](double now) {
        clock.setNow(now);
        clock.fireDueTimers();
        clock.runFrameTasks(1000.0 / 60);
    };
    // The last pass is at about 983 ms. The limit of 990 keeps a rounded sum of steps from
    // reaching the end at 1000, which the separate frame below tests.
    for (double now = 0; now < 990; now += 1000.0 / 60) {
        frame(now);
        engine::WobblePose p = engine::wobblePose(w, now, 1);
        ASSERT_FALSE(t->isRemoved());
        EXPECT_NEAR(glyph(*t, 1).x, home.x + p.dx, 1e-3f);
        EXPECT_NEAR(glyph(*t, 1).y, home.y + p.dy, 1e-3f);
        EXPECT_NEAR(glyph(*t, 1).rotation, p.rotation, 1e-3f);
        EXPECT_NEAR(glyph(*t, 1).xScale, p.xScale, 1e-3f);
    }
    frame(1000);
    EXPECT_TRUE(t->isRemoved());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(clock.frameTaskCount(), 0u);
    EXPECT_EQ(clock.timerCount(), 0u);
}

TEST(Wobble, CancelledWithItsOwnerAndHarmlessOnceTheTextIsGone) {
    Fonts f;
    engine::Scheduler clock;
    int owner = 0;
    {
        auto t = f.text("1");
        t->startWobble(clock, engine::Wobble{}, {}, &owner);
    }  // the text is gone before the wobble ends
    // Halfway through the default length of 1000, so the motion stops because its text is gone and
    // not because its time is up.
    clock.setNow(500);
    clock.runFrameTasks(16);
    EXPECT_EQ(clock.frameTaskCount(), 0u) << "the motion stops itself";
    auto kept = f.text("1");
    kept->startWobble(clock, engine::Wobble{}, {}, &owner);
    // Both wobbles were started with this owner, so the counts must be zero for anything left of
    // the first text as well as for the second.
    clock.cancelOwner(&owner);
    EXPECT_EQ(clock.timerCount(), 0u);
    EXPECT_EQ(clock.frameTaskCount(), 0u);
}

}  // namespace
