#include "app/font_table.h"

namespace wordlark {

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
    return t;
}

}  // namespace wordlark
