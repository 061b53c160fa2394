// The app's bitmap font "FONT1": the floating texts of the spelling exercise and the quiz.
#include "app/bitmap_fonts.h"

#include <map>
#include <string>

#include "app/app.h"
#include "engine/text/utf8.h"

namespace wordlark {

namespace {

constexpr const char* kFontName = "FONT1";
constexpr const char* kLayoutFile = "font_SmokyGlass_Medium_Gold.json";
constexpr const char* kPicture = "images/font_SmokyGlass_Medium_Gold.png";
// The characters of the glyph picture, in its order (only a, o and u exist in lower case).
constexpr const char* kCharacters = "0123456789AaBCDEFGHIJKLMNOoPQRSTUuVWXYZ'*@():,$.!-%+?;#/_";
// The registration value: the advance of a space, in the layout's pixels (the picture has no space).
constexpr int kSpaceAdvance = 20;

// Glyphs drawn too high or too low in the picture, shifted in pixels, positive downwards.
const std::map<char32_t, float>& verticalOffsets() {
    static const std::map<char32_t, float> offsets = {
        {U':', 4}, {U',', 14}, {U'.', 15}, {U'\'', -4}, {U'_', 14}};
    return offsets;
}

}  // namespace

void registerBitmapFonts(App& app) {
    engine::Engine& eng = app.engine();
    const std::string prefix = std::string("bitmap font ") + kFontName + ": ";
    std::string error;
    std::optional<std::string> layout = eng.files.read(kLayoutFile, engine::Folder::Resource);
    if (!layout) {
        error = std::string("cannot read ") + kLayoutFile;
    } else if (eng.fonts.registerFont(kFontName, *layout, kPicture, verticalOffsets(), kSpaceAdvance,
                                      &error)) {
        const engine::BitmapFont* font = eng.fonts.find(kFontName);
        std::string missing;
        for (char32_t c : engine::decodeUtf8(kCharacters))
            if (!font->glyphs.count(c)) missing.push_back(static_cast<char>(c));
        if (!missing.empty()) app.console().line(prefix + "no glyph for " + missing);
        return;
    } else {
        error = std::string(kLayoutFile) + ": " + error;
    }
    app.console().line(prefix + error);
    // Texts in the font are still made (they show nothing), so no caller has to expect a missing font.
    engine::BitmapFont empty;
    empty.name = kFontName;
    empty.picture = kPicture;
    empty.registration = kSpaceAdvance;
    eng.fonts.add(std::move(empty));
}

}  // namespace wordlark
