// Players' names in every script a child or a parent may type: on the profile's name field and on the
// ranking board they are drawn with real glyphs, never the missing-glyph box, by the real renderer with
// the app's font table (bundled faces first, then the system's full faces). Judged on the pixels of
// screenshots.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/text_field.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"
#include "hub_fixture.h"

namespace wordlark::testing {
namespace {

struct Name {
    const char* script;
    const char* text;
    bool colourGlyphs = false;  // drawn in their own colours, whatever the text's colour
};
const Name kNames[] = {
    {"Latin with accents", "Zoë Ñúñez-Łukasz"},
    {"Greek", "Ελένη"},
    {"Cyrillic", "Дмитрий"},
    {"Arabic", "فاطمة"},
    {"Hebrew", "נועה"},
    {"Thai", "สมชาย"},
    {"Devanagari", "आरव"},
    {"Chinese, traditional", "陳嘉儀"},
    {"Chinese, simplified", "张伟龙"},
    {"Japanese kana and kanji", "さくら山田"},
    {"Hangul", "김민준"},
    {"emoji", "🦄🌈", true},
};
// A code point no face has: what the renderer draws for it is the missing-glyph box.
constexpr const char* kNoSuchGlyph = "\U0010FFFD";
constexpr int kBoardRows = 10;  // rows on the board's first page

using Surface = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

Surface loadShot(Harness& h, const std::string& path) {
    EXPECT_TRUE(h.shot(path));
    SDL_Surface* raw = IMG_Load(path.c_str());
    EXPECT_NE(raw, nullptr) << path;
    SDL_Surface* rgba = raw ? SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (raw) SDL_FreeSurface(raw);
    return Surface(rgba, SDL_FreeSurface);
}

// The pixels of a screenshot that an object covers, as grey levels (0 black .. 255 white).
struct Crop {
    int w = 0, h = 0;
    std::vector<int> grey;
    int coloured = 0;  // pixels whose channels differ clearly: not black, grey or white
    int ink() const {  // pixels clearly darker than the white ground
        return static_cast<int>(std::count_if(grey.begin(), grey.end(), [](int g) { return g < 160; }));
    }
    bool drawn() const {  // something shows against the ground, whatever its colours
        if (grey.empty()) return false;
        const auto [lo, hi] = std::minmax_element(grey.begin(), grey.end());
        return *hi - *lo > 60;
    }
};

Crop crop(Harness& h, SDL_Surface* shot, const engine::DisplayObject& o) {
    const float W = h.app().W(), H = h.app().H();
    const float factor = std::min(shot->w / W, shot->h / H);
    const float offX = (shot->w - W * factor) / 2, offY = (shot->h - H * factor) / 2;
    const engine::Affine m = o.worldTransform();
    const float x0 = -o.anchor.x * o.width, y0 = -o.anchor.y * o.height;
    const engine::Vec2 a = m.apply({x0, y0}), b = m.apply({x0 + o.width, y0 + o.height});
    const int px0 = std::max(0, static_cast<int>(std::min(a.x, b.x) * factor + offX));
    const int py0 = std::max(0, static_cast<int>(std::min(a.y, b.y) * factor + offY));
    const int px1 = std::min(shot->w, static_cast<int>(std::max(a.x, b.x) * factor + offX + 1));
    const int py1 = std::min(shot->h, static_cast<int>(std::max(a.y, b.y) * factor + offY + 1));
    Crop c;
    c.w = std::max(0, px1 - px0);
    c.h = std::max(0, py1 - py0);
    for (int y = py0; y < py1; ++y) {
        const auto* row = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch;
        for (int x = px0; x < px1; ++x) {
            const Uint8* p = row + x * 4;
            c.grey.push_back((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000);
            if (std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80) ++c.coloured;
        }
    }
    return c;
}

bool sameGlyph(const Crop& a, const Crop& b) {
    if (a.w != b.w || a.h != b.h) return false;
    for (size_t i = 0; i < a.grey.size(); ++i)
        if (std::abs(a.grey[i] - b.grey[i]) > 24) return false;
    return true;
}

// The characters of a UTF-8 text, one string each.
std::vector<std::string> characters(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        if (s.substr(i, n) != " ") out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

// Draws every character of `text` alone in `style`, black on white over the whole screen, beside the
// missing-glyph box in the same style, and expects each to be a glyph with ink that is not the box.
void expectNoBoxes(Harness& h, const engine::TextStyle& style, const std::string& text,
                   const std::string& shotPath, bool colourGlyphs) {
    auto& eng = h.eng();
    auto sheet = eng.newGroup(*eng.stage.overlay);
    auto ground = eng.newRect(*sheet, h.app().W() / 2, h.app().H() / 2, h.app().W() * 2, h.app().H() * 2);
    ground->fill = {1, 1, 1, 1};
    const engine::Color black{0, 0, 0, 1};
    auto box = eng.newText(*sheet, kNoSuchGlyph, 40, 40, style, black);
    std::vector<std::pair<std::string, std::shared_ptr<engine::Text>>> probes;
    float x = 40, y = 120;
    for (const auto& ch : characters(text)) {
        probes.emplace_back(ch, eng.newText(*sheet, ch, x, y, style, black));
        x += style.size * 2.5f;
        if (x > h.app().W() - 40) x = 40, y += style.size * 2.5f;
    }
    h.frames(1);
    Surface shot = loadShot(h, shotPath);
    ASSERT_TRUE(shot);
    const Crop boxCrop = crop(h, shot.get(), *box);
    ASSERT_GT(boxCrop.ink(), 0) << "the missing-glyph box is drawn, so it can be told apart";
    for (const auto& [ch, t] : probes) {
        const Crop c = crop(h, shot.get(), *t);
        EXPECT_GT(c.ink(), 0) << "'" << ch << "' of " << text << " draws nothing";
        EXPECT_FALSE(sameGlyph(c, boxCrop))
            << "'" << ch << "' of " << text << " is drawn as the missing-glyph box";
        if (colourGlyphs) {
            EXPECT_GT(c.coloured, c.w * c.h / 20)
                << "'" << ch << "' is drawn in its own colours, not in black";
        }
    }
    sheet->removeSelf();
}

// The board's text of `name`: the name, or its beginning when the board cuts a long name short.
engine::Text* boardText(Harness& h, const std::string& name) {
    for (auto* t : h.allTexts())
        if (t->text().size() >= 3 && name.rfind(t->text(), 0) == 0) return t;
    return nullptr;
}

// The field's text: the name, or the part of it the field holds (it scrolls to the caret, at the end).
engine::Text* fieldText(TextField& field, const std::string& name) {
    engine::Text* found = nullptr;
    field.forEach([&](engine::DisplayObject& o) {
        if (auto* t = dynamic_cast<engine::Text*>(&o);
            t && !t->text().empty() && name.find(t->text()) != std::string::npos)
            found = t;
    });
    return found;
}

class NamesInEveryScript : public ::testing::Test {
protected:
    TempDir shots_;
};

TEST_F(NamesInEveryScript, OnTheProfileNameField) {
    PlayerFilesApp app(PlayerFiles{});
    ASSERT_TRUE(app.open("scr_playerinfo"));
    Harness& h = app.h();
    TextField* field = nullptr;
    h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
        if (auto* f = dynamic_cast<TextField*>(&o); f && f->y == 180) field = f;
    });
    ASSERT_NE(field, nullptr) << "the name field";
    for (const auto& name : kNames) {
        SCOPED_TRACE(name.script);
        field->setText(name.text);
        h.frames(1);
        engine::Text* shown = fieldText(*field, name.text);
        ASSERT_NE(shown, nullptr) << "the field shows the name";
        Surface shot = loadShot(h, shots_.path() + "/field.png");
        ASSERT_TRUE(shot);
        EXPECT_TRUE(crop(h, shot.get(), *shown).drawn()) << "the name is drawn on the field";
        expectNoBoxes(h, shown->style(), name.text, shots_.path() + "/field_glyphs.png", name.colourGlyphs);
    }
}

TEST_F(NamesInEveryScript, OnTheRankingBoard) {
    std::vector<const Name*> rest;
    for (const auto& n : kNames) rest.push_back(&n);
    while (!rest.empty()) {
        // One board page of names at a time.
        const size_t count = std::min(rest.size(), static_cast<size_t>(kBoardRows));
        PlayerFiles files;
        for (size_t i = 0; i < count; ++i)
            files.ranking.push_back({{"playername", rest[i]->text},
                                     {"country", "TW"},
                                     {"country_name", "Taiwan"},
                                     {"gender", "F"},
                                     {"age", 7},
                                     {"total_score", 5000 - 100 * static_cast<int>(i)}});
        PlayerFilesApp app(files);
        ASSERT_TRUE(app.open("scr_voc_olympic"));
        Harness& h = app.h();
        h.advance(500);
        Surface shot = loadShot(h, shots_.path() + "/board.png");
        ASSERT_TRUE(shot);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(rest[i]->script);
            engine::Text* shown = boardText(h, rest[i]->text);
            ASSERT_NE(shown, nullptr) << "the board lists " << rest[i]->text;
            EXPECT_TRUE(crop(h, shot.get(), *shown).drawn()) << "the name is drawn on the board";
            expectNoBoxes(h, shown->style(), rest[i]->text, shots_.path() + "/board_glyphs.png",
                          rest[i]->colourGlyphs);
        }
        rest.erase(rest.begin(), rest.begin() + static_cast<long>(count));
    }
}

}  // namespace
}  // namespace wordlark::testing
