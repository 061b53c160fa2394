#include "app/font_table.h"

namespace wordlark {

namespace {

engine::FontFace systemFace(const char* family, const char* script = "", bool rightToLeft = false,
                            const char* form = "") {
    engine::FontFace f = engine::FontFace::system(family);
    f.script = script;
    f.rightToLeft = rightToLeft;
    f.form = form;
    return f;
}

// Greek (which the regular face lacks) and the rest of Latin and Cyrillic; Hebrew; Devanagari; Chinese in
// the interface's form with Japanese kana and Hangul; emoji.
const engine::FontFace kSystemChain[] = {
    systemFace("Noto Sans"),
    systemFace("Noto Sans Hebrew", "Hebr", true),
    systemFace("Noto Sans Devanagari", "Deva"),
    systemFace("Noto Sans CJK TC", "", false, "zh-Hant"),
    systemFace("Noto Sans CJK SC", "", false, "zh-Hans"),
    systemFace("Noto Color Emoji"),
};

}  // namespace

engine::FontTable wordlarkFontTable() {
    engine::FontTable t;
    t.regular = engine::FontFace::bundled("fonts/regular.ttf");
    t.bold = engine::FontFace::bundled("fonts/bold.ttf");
    // The per-platform bold names of the start-up, and any name that says it is bold.
    t.boldNames = {"HelveticaNeue", "FONT_BOLD"};
    t.boldMarkers = {"Bold", "bold"};
    // Chinese in its regional glyph forms; the traditional face unless the interface is simplified.
    t.cjk = {{"zh-Hant", engine::FontFace::bundled("fonts/cjk_tc.otf")},
             {"zh-Hans", engine::FontFace::bundled("fonts/cjk_sc.otf")}};
    t.defaultCjk = "zh-Hant";
    engine::FontFace arabic = engine::FontFace::bundled("fonts/arabic.ttf");
    arabic.script = "Arab";
    arabic.rightToLeft = true;
    t.fallbacks = {engine::FontFace::bundled("fonts/thai.ttf"), arabic};
    // Players' names and what children type may be in any script: full faces installed on the system
    // (Debian's fonts-noto-core, fonts-noto-cjk and fonts-noto-color-emoji) after the bundled ones.
    for (engine::FontFace face : kSystemChain) t.fallbacks.push_back(face);
    return t;
}

}  // namespace wordlark
