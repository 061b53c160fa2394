#include "engine/sdl/sdl_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/text/utf8.h"

namespace engine {

namespace {

// A glyph drawn white whose pixels all stay at least this light has no colours of its own.
constexpr Uint8 kWhiteEnough = 250;

}  // namespace

SdlText::SdlText(std::string resourceDir, Console& console)
    : resourceDir_(std::move(resourceDir)), console_(console) {
    if (!TTF_WasInit()) TTF_Init();
}

SdlText::~SdlText() = default;

void SdlText::setFonts(const FontTable& fonts) {
    fontTable_ = fonts;
    faceFiles_.clear();
    // Faces of the chain are looked up once, here: a system face means a fontconfig search.
    for (const FontFace& face : fontTable_.fallbacks) faceFile(face, true);
}

const SdlText::FaceFile& SdlText::faceFile(const FontFace& face, bool fallback) {
    for (const auto& [known, file] : faceFiles_)
        if (known == face) return file;
    FaceFile file;
    file.index = face.index;
    file.script = face.script;
    file.rightToLeft = face.rightToLeft;
    if (face.isSystem()) {
        if (auto found = systemFonts_->find(face.family)) {
            file.path = found->path;
            file.index = found->index;
        } else {
            console_.line("no system font of the family " + face.family + "; texts go without it");
        }
    } else if (!face.empty()) {
        file.path = face.file[0] == '/' ? face.file : resourceDir_ + "/" + face.file;
        std::error_code ec;
        if (fallback && !std::filesystem::is_regular_file(file.path, ec)) file.path.clear();
    }
    faceFiles_.emplace_back(face, std::move(file));
    return faceFiles_.back().second;
}

TTF_Font* SdlText::font(const FaceFile& face, int pixelSize) {
    if (face.path.empty()) return nullptr;
    auto key = std::make_tuple(face.path, face.index, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second.get();
    TTF_Font* f = TTF_OpenFontIndex(face.path.c_str(), pixelSize, face.index);
    if (!f && !warnedFont_) {
        warnedFont_ = true;
        console_.line("cannot open font " + face.path);
    }
    if (f && !face.script.empty()) TTF_SetFontScriptName(f, face.script.c_str());
    if (f && face.rightToLeft) TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
    fonts_[key].reset(f);
    return f;
}

namespace {
struct Run {
    int face;  // index into the face list of the text
    std::string text;
};

// Splits a text into runs of one face each: the first face of the list that has the character, or the
// Chinese face (which draws its missing-glyph box) when none has it.
std::vector<Run> splitRuns(const std::vector<TTF_Font*>& faces, const std::string& s) {
    std::vector<Run> runs;
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        const char32_t cp = nextCodepoint(s, i);
        int face = 1;
        for (size_t f = 0; f < faces.size(); ++f)
            if (faces[f] && TTF_GlyphIsProvided32(faces[f], cp)) {
                face = static_cast<int>(f);
                break;
            }
        if (!faces[0] && cp < 0x2E80) face = 0;
        if (runs.empty() || runs.back().face != face) runs.push_back({face, {}});
        runs.back().text.append(s, start, i - start);
    }
    return runs;
}
}  // namespace

std::vector<TTF_Font*> SdlText::faces(const TextStyle& style, int px) {
    // The text's own face, then the Chinese face of its form, then the chain of further faces.
    std::vector<TTF_Font*> out{font(faceFile(fontTable_.faceFor(style.font)), px),
                               font(faceFile(fontTable_.cjkFor(style.cjk)), px)};
    // A Chinese face of the chain serves its own form only; its place stays, empty, for the others.
    for (const FontFace& face : fontTable_.fallbacks)
        out.push_back(fontTable_.servesForm(face, style.cjk) ? font(faceFile(face, true), px) : nullptr);
    return out;
}

namespace {

// A face of fixed-size bitmaps (a colour emoji face has one size, far larger than any text): its runs
// are scaled to the line height of the text's own face. 1 for any face that scales.
double runScale(TTF_Font* face, TTF_Font* own) {
    if (!face || !own || face == own) return 1.0;
    const int faceHeight = TTF_FontHeight(face), ownHeight = TTF_FontHeight(own);
    return ownHeight > 0 && faceHeight > ownHeight * 3 / 2 ? static_cast<double>(ownHeight) / faceHeight
                                                           : 1.0;
}

// Whether a run drawn white came out in colours of its own (the glyphs of a colour emoji face).
bool hasColour(SDL_Surface* s) {
    if (!s || SDL_LockSurface(s) != 0) return false;
    bool colour = false;
    for (int y = 0; y < s->h && !colour; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w && !colour; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
            colour = a > 0 && (r < kWhiteEnough || g < kWhiteEnough || b < kWhiteEnough);
        }
    }
    SDL_UnlockSurface(s);
    return colour;
}

// The run's picture at `scale`, smoothly; the surface itself when the scale is 1.
SDL_Surface* scaled(SDL_Surface* s, double scale) {
    if (!s || scale == 1.0) return s;
    const int w = std::max(1, static_cast<int>(std::lround(s->w * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(s->h * scale)));
    SDL_Surface* src = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FreeSurface(s);
    if (src && out && SDL_SoftStretchLinear(src, nullptr, out, nullptr) == 0) {
        SDL_FreeSurface(src);
        return out;
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(out);
    return nullptr;
}

}  // namespace

Size SdlText::measure(const TextStyle& style, const std::string& utf8, float scale) {
    int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
    auto list = faces(style, px);
    int w = 0, h = 0;
    for (const auto& r : splitRuns(list, utf8)) {
        TTF_Font* f = list[static_cast<size_t>(r.face)] ? list[static_cast<size_t>(r.face)] : list[0];
        int rw = 0, rh = 0;
        if (f && TTF_SizeUTF8(f, r.text.c_str(), &rw, &rh) == 0) {
            const double k = runScale(f, list[0]);
            w += std::max(1, static_cast<int>(std::lround(rw * k)));
            h = std::max(h, static_cast<int>(std::lround(rh * k)));
        } else {
            w += static_cast<int>(px * 0.6 * static_cast<double>(r.text.size()));
            h = std::max(h, static_cast<int>(px * 1.2));
        }
    }
    if (utf8.empty()) h = static_cast<int>(px * 1.2);
    return {w / scale, h / scale};
}

SdlText::Surfaces SdlText::render(const TextStyle& style, const std::string& utf8, float scale) {
    int px = std::max(1, static_cast<int>(std::lround(style.size * scale)));
    auto list = faces(style, px);
    if (!list[0]) return {};
    struct Part {
        SDL_Surface* surface;
        bool colour;
    };
    std::vector<Part> parts;
    int w = 0, h = 0;
    bool anyColour = false;
    SDL_Color white{255, 255, 255, 255};
    for (const auto& r : splitRuns(list, utf8)) {
        TTF_Font* f = list[static_cast<size_t>(r.face)] ? list[static_cast<size_t>(r.face)] : list[0];
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, r.text.c_str(), white);
        const bool colour = f != list[0] && hasColour(s);
        s = scaled(s, runScale(f, list[0]));
        if (!s) continue;
        parts.push_back({s, colour});
        anyColour = anyColour || colour;
        w += s->w;
        h = std::max(h, s->h);
    }
    if (parts.empty()) return {};
    if (parts.size() == 1 && !anyColour) return {parts[0].surface, nullptr};
    // The runs side by side; colour runs go to the colour picture and leave their place in the white one
    // empty.
    Surfaces out;
    out.white = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (anyColour) out.colour = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    int x = 0;
    for (const Part& p : parts) {
        SDL_SetSurfaceBlendMode(p.surface, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x, (h - p.surface->h) / 2, p.surface->w, p.surface->h};
        if (SDL_Surface* into = p.colour ? out.colour : out.white)
            SDL_BlitSurface(p.surface, nullptr, into, &dst);
        x += p.surface->w;
        SDL_FreeSurface(p.surface);
    }
    if (!out.white) {
        SDL_FreeSurface(out.colour);
        return {};
    }
    return out;
}

}  // namespace engine
