// A picture's outline: the octagon around its coloured texels with a transparent texel to spare, and a
// quad that draws the whole picture turned into that octagon at the matching places.
#include "engine/sdl/picture_outline.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::PictureOutline;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A w x h picture whose texel (x, y) has the alpha `alpha(x, y)`.
Surface picture(int w, int h, const std::function<int(int, int)>& alpha) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] =
                (static_cast<Uint32>(alpha(x, y)) << 24) | 0x00FFFFFF;
    return s;
}

// Twice the signed area of the triangle a, b, c.
double cross(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c) {
    return (b.x - a.x) * static_cast<double>(c.y - a.y) - (b.y - a.y) * static_cast<double>(c.x - a.x);
}

// Whether the point (texture coordinates) is inside the outline or on its edge.
bool inside(const PictureOutline& o, SDL_FPoint p) {
    bool left = false, right = false;
    for (int i = 0; i < o.count; ++i) {
        const double c =
            cross(o.corners[static_cast<size_t>(i)], o.corners[static_cast<size_t>((i + 1) % o.count)], p);
        left = left || c < -1e-9;
        right = right || c > 1e-9;
    }
    return !(left && right);
}

double area(const PictureOutline& o) {
    double twice = 0;
    for (int i = 0; i < o.count; ++i) {
        const SDL_FPoint a = o.corners[static_cast<size_t>(i)];
        const SDL_FPoint b = o.corners[static_cast<size_t>((i + 1) % o.count)];
        twice += a.x * static_cast<double>(b.y) - b.x * static_cast<double>(a.y);
    }
    return std::abs(twice) / 2;
}

struct OutlineCase {
    std::string name;
    int w, h;
    std::function<int(int, int)> alpha;
    bool opaque, worthIt;
    // The outline's box in texels (x0, y0, x1, y1) when worth it.
    float x0, y0, x1, y1;
};

TEST(PictureOutline, KeepsEveryColouredTexelAndATransparentOneAroundIt) {
    auto disc = [](int x, int y) { return std::hypot(x + 0.5 - 16, y + 0.5 - 16) < 12 ? 255 : 0; };
    const std::vector<OutlineCase> cases = {
        {"opaque", 8, 8, [](int, int) { return 255; }, true, false, 0, 0, 8, 8},
        {"square in margins", 16, 16,
         [](int x, int y) { return x >= 4 && x < 12 && y >= 5 && y < 10 ? 200 : 0; }, false, true, 3, 4, 13,
         11},
        {"barely transparent", 16, 16, [](int x, int y) { return x == 0 && y == 0 ? 254 : 255; }, false,
         false, 0, 0, 16, 16},
        {"faint texel counts", 16, 16, [](int x, int y) { return x == 9 && y == 2 ? 1 : 0; }, false, true, 8,
         1, 11, 4},
        {"disc", 32, 32, disc, false, true, 3, 3, 29, 29},
        {"nothing", 8, 8, [](int, int) { return 0; }, false, false, 0, 0, 8, 8},
    };
    for (const OutlineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Surface s = picture(c.w, c.h, c.alpha);
        const PictureOutline o = engine::outlineOf(s.get());
        EXPECT_EQ(o.opaque, c.opaque);
        EXPECT_EQ(o.worthIt, c.worthIt);
        if (!o.worthIt) continue;
        float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
        for (int i = 0; i < o.count; ++i) {
            const SDL_FPoint p = o.corners[static_cast<size_t>(i)];
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        EXPECT_FLOAT_EQ(x0 * c.w, c.x0);
        EXPECT_FLOAT_EQ(y0 * c.h, c.y0);
        EXPECT_FLOAT_EQ(x1 * c.w, c.x1);
        EXPECT_FLOAT_EQ(y1 * c.h, c.y1);
        // Every coloured texel with its neighbours all round (what linear filtering reads for a pixel over
        // it) inside the outline.
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (c.alpha(x, y) == 0) continue;
                for (float cy : {y - 0.5f, y + 1.5f})
                    for (float cx : {x - 0.5f, x + 1.5f})
                        ASSERT_TRUE(inside(o, {std::clamp(cx, 0.0f, static_cast<float>(c.w)) / c.w,
                                               std::clamp(cy, 0.0f, static_cast<float>(c.h)) / c.h}))
                            << "texel " << x << "," << y;
            }
    }
    // The disc's corners are cut: its octagon is well under its box of 26 x 26 texels.
    Surface s = picture(32, 32, disc);
    const PictureOutline o = engine::outlineOf(s.get());
    EXPECT_EQ(o.count, 8);
    EXPECT_LT(area(o) * 32 * 32, 0.92 * 26 * 26);
}

SDL_Vertex vertex(float x, float y, float u, float v, Uint8 alpha = 255) {
    return {{x, y}, {255, 255, 255, alpha}, {u, v}};
}

// The pixel a texture coordinate is drawn at by the quad with corners o (u = v = 0), o + du (u = 1) and
// o + dv (v = 1).
SDL_FPoint mapped(SDL_FPoint t, SDL_FPoint o, SDL_FPoint du, SDL_FPoint dv) {
    return {o.x + t.x * du.x + t.y * dv.x, o.y + t.x * du.y + t.y * dv.y};
}

TEST(PictureOutline, AWholePictureQuadBecomesItsOutlineAtTheSamePlaces) {
    Surface s = picture(16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 255 : 0; });
    const PictureOutline o = engine::outlineOf(s.get());
    ASSERT_TRUE(o.worthIt);
    // An axis-aligned quad at (10, 20) of 32 x 32 pixels, then the same picture turned a quarter and
    // drawn half transparent, as a particle system draws its particles in one call.
    const std::vector<SDL_Vertex> vertices = {vertex(10, 20, 0, 0),      vertex(42, 20, 1, 0),
                                              vertex(42, 52, 1, 1),      vertex(10, 52, 0, 1),
                                              vertex(100, 0, 0, 0, 128), vertex(100, 16, 1, 0, 128),
                                              vertex(84, 16, 1, 1, 128), vertex(84, 0, 0, 1, 128)};
    const std::vector<int> indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    std::vector<SDL_Vertex> outV;
    std::vector<int> outI;
    ASSERT_TRUE(engine::fitToOutline(vertices, indices, o, outV, outI));
    ASSERT_EQ(outI.size() % 3, 0u);
    const struct {
        SDL_FPoint origin, du, dv;
        Uint8 alpha;
    } quads[] = {{{10, 20}, {32, 0}, {0, 32}, 255}, {{100, 0}, {0, 16}, {-16, 0}, 128}};
    // Each triangle drawn lies on one of the quads, its corners where that quad draws their texture
    // coordinates, in that quad's colour; together they cover the outline of each quad once.
    double covered[2] = {0, 0};
    for (size_t i = 0; i < outI.size(); i += 3) {
        int q = -1;
        for (size_t k = 0; k < 3; ++k) {
            const SDL_Vertex& v = outV[static_cast<size_t>(outI[i + k])];
            for (int c = 0; c < 2; ++c) {
                const SDL_FPoint at = mapped(v.tex_coord, quads[c].origin, quads[c].du, quads[c].dv);
                if (std::abs(at.x - v.position.x) < 1e-3f && std::abs(at.y - v.position.y) < 1e-3f &&
                    v.color.a == quads[c].alpha && (q == -1 || q == c))
                    q = c;
            }
            ASSERT_NE(q, -1) << "vertex " << outI[i + k] << " is on no quad";
        }
        const SDL_FPoint a = outV[static_cast<size_t>(outI[i])].tex_coord;
        const SDL_FPoint b = outV[static_cast<size_t>(outI[i + 1])].tex_coord;
        const SDL_FPoint c = outV[static_cast<size_t>(outI[i + 2])].tex_coord;
        covered[q] += std::abs(cross(a, b, c)) / 2;
    }
    for (double c : covered) EXPECT_NEAR(c, area(o), 1e-6);
    // The outline is the square of texels 3..13: under half of the picture's box.
    EXPECT_NEAR(area(o), 100.0 / 256, 1e-6);
}

TEST(PictureOutline, QuadsThatDoNotDrawTheWholePictureStayAsTheyAre) {
    Surface s = picture(16, 16, [](int x, int y) { return x >= 4 && x < 12 && y >= 4 && y < 12 ? 255 : 0; });
    const PictureOutline o = engine::outlineOf(s.get());
    const std::vector<int> quad = {0, 1, 2, 0, 2, 3};
    const struct {
        std::string name;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    } cases[] = {
        {"part of the texture",
         {vertex(0, 0, 0, 0), vertex(8, 0, 0.5f, 0), vertex(8, 8, 0.5f, 0.5f), vertex(0, 8, 0, 0.5f)},
         quad},
        {"a colour at each corner",
         {vertex(0, 0, 0, 0), vertex(8, 0, 1, 0, 10), vertex(8, 8, 1, 1), vertex(0, 8, 0, 1)},
         quad},
        {"not a parallelogram",
         {vertex(0, 0, 0, 0), vertex(8, 0, 1, 0), vertex(12, 9, 1, 1), vertex(0, 8, 0, 1)},
         quad},
        {"two triangles on the wrong diagonal",
         {vertex(0, 0, 0, 0), vertex(8, 0, 1, 0), vertex(8, 8, 1, 1), vertex(0, 8, 0, 1)},
         {0, 1, 3, 1, 2, 0}},
        {"a lone triangle", {vertex(0, 0, 0, 0), vertex(8, 0, 1, 0), vertex(8, 8, 1, 1)}, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SDL_Vertex> outV;
        std::vector<int> outI;
        EXPECT_FALSE(engine::fitToOutline(c.vertices, c.indices, o, outV, outI));
        EXPECT_TRUE(outV.empty());
        EXPECT_TRUE(outI.empty());
    }
}

}  // namespace
