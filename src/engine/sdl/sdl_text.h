#pragma once
// The desktop's TrueType texts: SDL_ttf in the faces of the app's font table. A text is split into runs of
// one face each (its own face, the Chinese face of its form, then the table's further faces, the first
// that has the character); runs of a colour emoji face are scaled to the text's line and drawn apart in
// their own colours.
#include <SDL.h>
#include <SDL_ttf.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/console.h"
#include "engine/geometry.h"
#include "engine/ports/renderer.h"
#include "engine/sdl/system_fonts.h"
#include "engine/text/font_table.h"

namespace engine {

class SdlText {
public:
    // Bundled faces are looked up under `resourceDir`.
    SdlText(std::string resourceDir, Console& console);
    ~SdlText();
    SdlText(const SdlText&) = delete;
    SdlText& operator=(const SdlText&) = delete;

    // The faces texts are drawn with from now on.
    void setFonts(const FontTable& fonts);

    // A text's picture at `scale` pixels a content unit: the glyphs drawn white (they take the text's
    // colour) and, apart, its colour glyphs. Both empty when the text's face cannot be had; the caller
    // frees the surfaces.
    struct Surfaces {
        SDL_Surface* white = nullptr;
        SDL_Surface* colour = nullptr;
    };
    Surfaces render(const TextStyle& style, const std::string& utf8, float scale);
    // The size the text takes at `scale`, in content units.
    Size measure(const TextStyle& style, const std::string& utf8, float scale);

private:
    struct TtfDeleter {
        void operator()(TTF_Font* f) const {
            if (f) TTF_CloseFont(f);
        }
    };
    // A face of the font table as a file to open: empty when it cannot be had.
    struct FaceFile {
        std::string path;
        int index = 0;
        std::string script;
        bool rightToLeft = false;
    };
    // `fallback`: a face of the chain, left out (no console line) when its bundled file is absent.
    const FaceFile& faceFile(const FontFace& face, bool fallback = false);
    TTF_Font* font(const FaceFile& face, int pixelSize);
    std::vector<TTF_Font*> faces(const TextStyle& style, int pixelSize);

    std::string resourceDir_;
    Console& console_;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<TTF_Font, TtfDeleter>>
        fonts_;  // file, face, size
    FontTable fontTable_;
    std::deque<std::pair<FontFace, FaceFile>> faceFiles_;
    std::unique_ptr<SystemFonts> systemFonts_ = std::make_unique<SystemFonts>();  // stays put as it grows
    bool warnedFont_ = false;
};

}  // namespace engine
