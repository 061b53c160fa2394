// Registering bitmap fonts from their layout data.
#include "engine/text/bitmap_font.h"

#include <nlohmann/json.hpp>

#include "engine/text/utf8.h"

namespace engine {

namespace {

// A value of the wrong type counts as absent, so it gives the fallback and does not fail the
// registration.
float number(const nlohmann::json& o, const char* key, float fallback = 0) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : fallback;
}

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

// Only ASCII letters change; any other character comes back as it is, so the second search in
// `glyph` misses again.
char32_t otherCase(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - U'a' + U'A';
    if (c >= U'A' && c <= U'Z') return c - U'A' + U'a';
    return c;
}

}  // namespace

const BitmapGlyph* BitmapFont::glyph(char32_t c) const {
    auto it = glyphs.find(c);
    if (it == glyphs.end()) it = glyphs.find(otherCase(c));
    return it == glyphs.end() ? nullptr : &it->second;
}

// The font is built in a local and added as the last step, so a failure at any glyph leaves an
// earlier font of the same name in place.
bool BitmapFonts::registerFont(const std::string& name, const std::string& layoutJson,
                               const std::string& picture, const std::map<char32_t, float>& verticalOffsets,
                               int registration, std::string* error) {
    // With exceptions turned off, a syntax error gives a discarded value, which is tested next.
    nlohmann::json data = nlohmann::json::parse(layoutJson, nullptr, false);
    if (data.is_discarded()) return fail(error, "layout data is not JSON");
    if (!data.is_object()) return fail(error, "layout data is not an object");
    auto list = data.find("glyphs");
    if (list == data.end() || !list->is_array() || list->empty())
        return fail(error, "layout data has no glyphs");

    BitmapFont font;
    font.name = name;
    auto own = data.find("picture");
    font.picture = !picture.empty()                        ? picture
                   : own != data.end() && own->is_string() ? own->get<std::string>()
                                                           : "";
    if (font.picture.empty()) return fail(error, "layout data names no picture");
    font.registration = registration;
    font.size = number(data, "size");
    font.base = number(data, "base");
    float tallest = 0;
    size_t index = 0;
    for (const auto& g : *list) {
        ++index;
        auto ch = g.is_object() ? g.find("ch") : g.end();
        std::u32string cs =
            ch != g.end() && ch->is_string() ? decodeUtf8(ch->get<std::string>()) : std::u32string();
        // Characters are counted after decoding, so one of several bytes passes, while an empty
        // string or a pair is refused. The index in the message counts from 1.
        if (cs.size() != 1) return fail(error, "glyph " + std::to_string(index) + " has no single character");
        BitmapGlyph glyph{number(g, "x"),       number(g, "y"),       number(g, "w"),       number(g, "h"),
                          number(g, "xoffset"), number(g, "yoffset"), number(g, "xadvance")};
        if (glyph.w < 0 || glyph.h < 0 || glyph.x < 0 || glyph.y < 0)
            return fail(error, "glyph " + std::to_string(index) + " has a negative rectangle");
        // Lowest bottom edge of the glyphs, measured from the line's top: yoffset 4 with h 20
        // gives 24. It stands in for a line height that is absent, zero or negative.
        tallest = std::max(tallest, glyph.yoffset + glyph.h);
        // A character listed twice keeps its last entry.
        font.glyphs[cs[0]] = glyph;
    }
    font.lineHeight = number(data, "lineHeight", tallest);
    if (font.lineHeight <= 0) font.lineHeight = tallest;
    // Applied after the line height is settled, so an offset moves a glyph without changing the
    // line spacing. The search is by exact character: an offset for 'a' does not move 'A'.
    for (const auto& [c, dy] : verticalOffsets) {
        auto it = font.glyphs.find(c);
        if (it != font.glyphs.end()) it->second.yoffset += dy;
    }
    add(std::move(font));
    return true;
}

void BitmapFonts::add(BitmapFont font) {
    // The name is copied first because the font that holds it is moved from in the next statement.
    // A font already under that name is replaced.
    std::string name = font.name;
    fonts_[name] = std::move(font);
}

const BitmapFont* BitmapFonts::find(const std::string& name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : &it->second;
}

}  // namespace engine
