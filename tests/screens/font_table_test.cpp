// The font table: the app's faces for its font names and Chinese forms, and the renderer following the
// table it is handed, bundled files and system faces found by family name alike.
#include <gtest/gtest.h>

#include "app/font_table.h"
#include "engine/sdl/system_fonts.h"
#include "support/harness.h"

namespace {

using wordlark::testing::Harness;

TEST(AppFontTable, FontNamesAndChineseFormsPickTheirFaces) {
    const engine::FontTable table = wordlark::wordlarkFontTable();
    struct Case {
        const char* name;
        const char* file;
    } names[] = {
        {"system", "fonts/regular.ttf"},
        {"HelveticaNeue", "fonts/bold.ttf"},
        {"Droid Sans Bold", "fonts/bold.ttf"},
        {"FONT_BOLD", "fonts/bold.ttf"},
        {"Something bold", "fonts/bold.ttf"},
        {"HelveticaNeue-Light", "fonts/regular.ttf"},
        {"", "fonts/regular.ttf"},
    };
    for (const auto& c : names) EXPECT_EQ(table.faceFor(c.name).file, c.file) << c.name;
    struct Form {
        const char* form;
        const char* file;
    } forms[] = {
        {"zh-Hant", "fonts/cjk_tc.otf"},
        {"zh-Hans", "fonts/cjk_sc.otf"},
        {"en", "fonts/cjk_tc.otf"},
        {"", "fonts/cjk_tc.otf"},
    };
    for (const auto& c : forms) EXPECT_EQ(table.cjkFor(c.form).file, c.file) << c.form;
    // Players' names in further scripts: Thai, then Arabic, shaped right to left, from the bundled faces;
    // then the system's full faces, whose Chinese ones each serve their own form.
    ASSERT_GE(table.fallbacks.size(), 2u);
    EXPECT_EQ(table.fallbacks[0].file, "fonts/thai.ttf");
    EXPECT_EQ(table.fallbacks[1].file, "fonts/arabic.ttf");
    EXPECT_TRUE(table.fallbacks[1].rightToLeft);
    EXPECT_EQ(table.fallbacks[1].script, "Arab");
    for (size_t i = 2; i < table.fallbacks.size(); ++i) EXPECT_TRUE(table.fallbacks[i].isSystem()) << i;
    for (const auto& face : table.fallbacks) {
        if (face.family == "Noto Sans CJK SC") {
            EXPECT_TRUE(table.servesForm(face, "zh-Hans"));
            EXPECT_FALSE(table.servesForm(face, "zh-Hant"));
            EXPECT_FALSE(table.servesForm(face, "en"))
                << "an interface without a form takes the default form";
        }
        if (face.family == "Noto Sans CJK TC") {
            EXPECT_TRUE(table.servesForm(face, "en"));
        }
    }
}

TEST(SystemFonts, AreFoundByTheirOwnFamilyNameOnly) {
    engine::SystemFonts fonts;
    const auto found = fonts.find("DejaVu Sans");
    ASSERT_TRUE(found) << "fonts-dejavu-core is one of the test packages";
    EXPECT_NE(found->path.find("DejaVuSans"), std::string::npos) << found->path;
    EXPECT_TRUE(fonts.find("dejavu sans")) << "family names compare without case";
    EXPECT_FALSE(fonts.find("Wordlark No Such Family")) << "no substitute stands in for a missing family";
    EXPECT_FALSE(fonts.find(""));
}

TEST(RendererFontTable, TheChainOfFacesDrawsWhatTheTextsOwnFaceLacks) {
    Harness h;
    engine::Renderer& r = h.eng().renderer;
    const engine::TextStyle style = h.app().systemFont(20);
    const std::string thai = "สมชาย";
    const std::string snowman = "\u2603";
    // The bundled part of the app's chain (its system faces would draw the snowman themselves).
    engine::FontTable app = wordlark::wordlarkFontTable();
    app.fallbacks.resize(2);
    r.setFonts(app);
    const engine::Size thaiThroughChain = r.measureText(style, thai);

    engine::FontTable noChain = app;
    noChain.fallbacks.clear();
    r.setFonts(noChain);
    EXPECT_NE(r.measureText(style, thai).w, thaiThroughChain.w)
        << "without the Thai face the name is drawn otherwise";
    const float snowmanWithout = r.measureText(style, snowman).w;

    // A system face at the end of the chain, found by family name, draws the character as it alone would.
    engine::SystemFonts fonts;
    const auto dejavu = fonts.find("DejaVu Sans");
    ASSERT_TRUE(dejavu);
    engine::FontTable withSystem = app;
    withSystem.fallbacks.push_back(engine::FontFace::system("DejaVu Sans"));
    r.setFonts(withSystem);
    const float snowmanThroughChain = r.measureText(style, snowman).w;
    EXPECT_EQ(r.measureText(style, thai).w, thaiThroughChain.w) << "the bundled faces still come first";
    engine::FontTable onlyDejaVu = noChain;
    onlyDejaVu.regular = engine::FontFace::bundled(dejavu->path);
    r.setFonts(onlyDejaVu);
    EXPECT_EQ(snowmanThroughChain, r.measureText(style, snowman).w);
    EXPECT_NE(snowmanThroughChain, snowmanWithout);

    // A family the system lacks is left out with one console line, and texts still draw.
    engine::FontTable missing = app;
    missing.fallbacks.push_back(engine::FontFace::system("Wordlark No Such Family"));
    r.setFonts(missing);
    EXPECT_EQ(r.measureText(style, thai).w, thaiThroughChain.w);
    EXPECT_NE(r.text(style, "Wordlark"), nullptr);
    EXPECT_TRUE(h.consoleHas("no system font of the family Wordlark No Such Family; texts go without it"));
}

}  // namespace
