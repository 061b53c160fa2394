/*
 * Decodes an image file through SDL_image into tightly packed RGBA bytes, which at() then looks up
 * and countUnlike() compares over a rectangle with a tolerance.
 */
#include "support/picture_pixels.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wordlark::testing {

// The largest difference in a single channel, not a sum: (10, 20, 30, 255) and (12, 15, 30, 255)
// are 5 apart.
int Rgba::distance(const Rgba& o) const {
    return std::max({std::abs(r - o.r), std::abs(g - o.g), std::abs(b - o.b), std::abs(a - o.a)});
}

PicturePixels PicturePixels::read(const std::string& path) {
    PicturePixels out;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return out;
    // Whatever the file's format, the bytes now lie in the order R, G, B, A that at() relies on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return out;
    out.width_ = rgba->w;
    out.height_ = rgba->h;
    out.rgba_.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be wider than its pixels.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.rgba_.data() + static_cast<size_t>(y) * static_cast<size_t>(rgba->w) * 4,
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

Rgba PicturePixels::at(int x, int y) const {
    // Outside the picture the result is a default Rgba.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::uint8_t* p =
        rgba_.data() + (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

int PicturePixels::countUnlike(const Rgba& colour, int x0, int y0, int x1, int y1, int tolerance) const {
    int n = 0;
    // x1 and y1 are exclusive and the rectangle is clipped to the picture: x from -2 to 3 visits
    // 0, 1 and 2.
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
            n += at(x, y).distance(colour) > tolerance;
    return n;
}

}  // namespace wordlark::testing
