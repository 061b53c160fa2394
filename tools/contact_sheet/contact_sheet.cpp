// Puts screenshots side by side on one labelled sheet:
//   wordlark-contact-sheet OUT.png FONT.ttf COLUMNS shot1.png [shot2.png ...]
// Each shot is scaled to a common width and labelled with its file name (without number and extension).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Keeps what follows the last slash, cuts the last extension, then drops a prefix of up to three
// characters before the first underscore: "out/03_main_menu.png" becomes "main menu".
std::string labelOf(std::string path) {
    auto slash = path.find_last_of('/');
    if (slash != std::string::npos) path = path.substr(slash + 1);
    auto dot = path.find_last_of('.');
    if (dot != std::string::npos) path = path.substr(0, dot);
    auto us = path.find('_');
    if (us != std::string::npos && us <= 3) path = path.substr(us + 1);
    for (char& c : path)
        if (c == '_') c = ' ';
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s OUT.png FONT.ttf COLUMNS shot.png...\n", argv[0]);
        return 2;
    }
    const int cellW = 240, labelH = 28, pad = 10;
    // Text that is not a number gives 0 from atoi, so the clamp to 1 also keeps the row division
    // below from dividing by zero.
    int columns = std::max(1, std::atoi(argv[3]));
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    TTF_Font* font = TTF_OpenFont(argv[2], 16);
    std::vector<SDL_Surface*> shots;
    std::vector<std::string> labels;
    int cellH = 0;
    for (int i = 4; i < argc; ++i) {
        SDL_Surface* s = IMG_Load(argv[i]);
        if (!s) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            // Skipping before both pushes keeps shots and labels aligned by index.
            continue;
        }
        shots.push_back(s);
        labels.push_back(labelOf(argv[i]));
        // The tallest scaled shot sets the height of every row; a 1080x1920 shot gives 1920 * 240
        // / 1080 = 426.
        cellH = std::max(cellH, s->h * cellW / std::max(1, s->w));
    }
    if (shots.empty()) return 1;
    // Rounds up so a partly filled last row still gets space: 7 shots in 3 columns give (7 + 2) /
    // 3 = 3 rows.
    int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
    int W = pad + columns * (cellW + pad), H = pad + rows * (cellH + labelH + pad);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(sheet, nullptr, SDL_MapRGBA(sheet->format, 250, 246, 236, 255));
    for (size_t i = 0; i < shots.size(); ++i) {
        int c = static_cast<int>(i) % columns, r = static_cast<int>(i) / columns;
        int x = pad + c * (cellW + pad), y = pad + r * (cellH + labelH + pad);
        SDL_Rect dst{x, y, cellW, shots[i]->h * cellW / std::max(1, shots[i]->w)};
        // Without blending, the shot's pixels replace the background, alpha included.
        SDL_SetSurfaceBlendMode(shots[i], SDL_BLENDMODE_NONE);
        SDL_BlitScaled(shots[i], nullptr, sheet, &dst);
        // If the font did not open, the sheet is still written, just without labels.
        if (font) {
            SDL_Surface* t = TTF_RenderUTF8_Blended(font, labels[i].c_str(), SDL_Color{40, 40, 60, 255});
            if (t) {
                // Centred on the cell and placed 4 pixels under this shot's own height, not under
                // cellH.
                SDL_Rect td{x + (cellW - t->w) / 2, y + dst.h + 4, t->w, t->h};
                SDL_BlitSurface(t, nullptr, sheet, &td);
                SDL_FreeSurface(t);
            }
        }
        SDL_FreeSurface(shots[i]);
    }
    int rc = IMG_SavePNG(sheet, argv[1]) == 0 ? 0 : 1;
    SDL_FreeSurface(sheet);
    // The font has to be closed while SDL_ttf is still initialised.
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    IMG_Quit();
    return rc;
}
