/*
 * Finds the convex shape that holds a picture's coloured texels and puts it in the place of quads
 * that draw the whole picture. outlineOf scans the pixels once for eight extreme values, clips a
 * box along the diagonals and stores the corners as fractions of the picture. fitToOutline then
 * maps those fractions through each quad's own edges, so one stored outline serves at every
 * position, size and rotation. PictureOutline is all the two share: while worthIt is false or
 * count is below three, fitToOutline leaves the draw alone.
 */
#include "engine/sdl/picture_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Texels to spare around the coloured ones: linear filtering reads one texel beyond a pixel's centre.
constexpr double kSpare = 1;
// The octagon is drawn in place of the box when it leaves out at least this share of it.
constexpr double kLeftOutEnough = 0.03;
// How far (pixels) a quad's fourth corner may be from where a parallelogram puts it.
constexpr float kParallelogram = 1.0f / 64;

// In texels while clipping; outlineOf divides by the picture's size only at the end.
struct Point {
    double x, y;
};

// Keeps the part of a convex polygon where a*x + b*y + c >= 0.
std::vector<Point> clip(const std::vector<Point>& in, double a, double b, double c) {
    // One pass around the edges p to q, the last one wrapping to the first point. An empty polygon
    // stays empty, so clips can be chained without a check between them.
    std::vector<Point> out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Point& p = in[i];
        const Point& q = in[(i + 1) % in.size()];
        const double fp = a * p.x + b * p.y + c, fq = a * q.x + b * q.y + c;
        if (fp >= 0) out.push_back(p);
        // The edge crosses the line. One value is negative and the other is not, so fp - fq cannot
        // be zero; fp = 3 and fq = -1 put the new corner at t = 0.75.
        if ((fp >= 0) != (fq >= 0)) {
            const double t = fp / (fp - fq);
            out.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
        }
    }
    return out;
}

// The shoelace sum, whose sign depends on the direction of the corners; the absolute value makes
// either direction do. Fewer than three corners give 0.
double area(const std::vector<Point>& polygon) {
    double twice = 0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Point& p = polygon[i];
        const Point& q = polygon[(i + 1) % polygon.size()];
        twice += p.x * q.y - q.x * p.y;
    }
    return std::abs(twice) / 2;
}

bool sameColour(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

PictureOutline outlineOf(SDL_Surface* argb) {
    PictureOutline outline;
    // The default outline has no corners and is neither opaque nor worth it, so such a picture is
    // drawn blended and whole.
    if (!argb || argb->w <= 0 || argb->h <= 0) return outline;
    if (SDL_MUSTLOCK(argb) && SDL_LockSurface(argb) != 0) return outline;
    // Bounds of the coloured texels' squares: along x and y, and along both diagonals (x + y, x - y).
    constexpr int kNone = std::numeric_limits<int>::max();
    int x0 = kNone, x1 = -kNone, y0 = kNone, y1 = -kNone, s0 = kNone, s1 = -kNone, d0 = kNone, d1 = -kNone;
    bool opaque = true;
    // The masked value is compared with the mask itself, so no shift is needed: equal means fully
    // opaque, 0 fully transparent.
    const Uint32 alpha = argb->format->Amask;
    for (int y = 0; y < argb->h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const Uint32 a = row[x] & alpha;
            if (a != alpha) opaque = false;
            if (a == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
            y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
            // A texel is a square, not a point: x + y is least at its top left corner and 2 more
            // at its bottom right. Texel (3, 5) spans 8 to 10 in x + y and -3 to -1 in x - y.
            s0 = std::min(s0, x + y), s1 = std::max(s1, x + y + 2);
            d0 = std::min(d0, x - y - 1), d1 = std::max(d1, x - y + 1);
        }
    }
    if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    // Set before the returns below, so it holds even for a picture that gets no outline.
    outline.opaque = opaque;
    if (x0 == kNone) return outline;  // nothing but transparent texels: drawn as it is
    const double w = argb->w, h = argb->h;
    std::vector<Point> polygon{{std::max(0.0, x0 - kSpare), std::max(0.0, y0 - kSpare)},
                               {std::min(w, x1 + kSpare), std::max(0.0, y0 - kSpare)},
                               {std::min(w, x1 + kSpare), std::min(h, y1 + kSpare)},
                               {std::max(0.0, x0 - kSpare), std::min(h, y1 + kSpare)}};
    // A spare texel in both x and y moves a diagonal sum by two, hence twice the spare here.
    polygon = clip(polygon, 1, 1, -(s0 - 2 * kSpare));   // x + y >= s0 - spare
    polygon = clip(polygon, -1, -1, s1 + 2 * kSpare);    // x + y <= s1 + spare
    polygon = clip(polygon, 1, -1, -(d0 - 2 * kSpare));  // x - y >= d0 - spare
    polygon = clip(polygon, -1, 1, d1 + 2 * kSpare);     // x - y <= d1 + spare
    // Corners that clipping left twice at one place.
    polygon.erase(std::unique(polygon.begin(), polygon.end(),
                              [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
                  polygon.end());
    // std::unique compares neighbours in the list only; the last and first corners are neighbours
    // too.
    while (polygon.size() > 1 && polygon.front().x == polygon.back().x &&
           polygon.front().y == polygon.back().y)
        polygon.pop_back();
    // Each of the four clips adds at most one corner to the box's four, which fits the array of
    // eight; should rounding leave more, the picture keeps its box.
    if (polygon.size() < 3 || polygon.size() > outline.corners.size()) return outline;
    outline.count = static_cast<int>(polygon.size());
    for (size_t i = 0; i < polygon.size(); ++i)
        outline.corners[i] = {static_cast<float>(polygon[i].x / w), static_cast<float>(polygon[i].y / h)};
    // Measured against the whole picture, not the coloured box, so wide transparent margins count
    // as well. A 100 by 100 picture needs an outline of at most 9700 square texels.
    outline.worthIt = area(polygon) <= (1 - kLeftOutEnough) * w * h;
    return outline;
}

bool fitToOutline(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                  const PictureOutline& outline, std::vector<SDL_Vertex>& outVertices,
                  std::vector<int>& outIndices) {
    if (!outline.worthIt || outline.count < 3) return false;
    const size_t firstVertex = outVertices.size(), firstIndex = outIndices.size();
    // Every original vertex is copied, even those of quads turned below, so an index that is kept
    // only needs firstVertex added.
    outVertices.insert(outVertices.end(), vertices.begin(), vertices.end());
    bool turned = false;
    size_t g = 0;
    for (; g + 6 <= indices.size(); g += 6) {
        const std::span<const int> pair = indices.subspan(g, 6);
        // The quad's vertex at each texture corner: 1 for u = 1, 2 for v = 1.
        int at[4] = {-1, -1, -1, -1};
        bool quad = true;
        for (int i : pair) {
            if (i < 0 || static_cast<size_t>(i) >= vertices.size()) {
                quad = false;
                break;
            }
            const SDL_FPoint& t = vertices[static_cast<size_t>(i)].tex_coord;
            // Compared exactly: a draw of a part of the picture, say u from 0 to 0.5, must keep
            // its own shape.
            if ((t.x != 0 && t.x != 1) || (t.y != 0 && t.y != 1)) {
                quad = false;
                break;
            }
            const int corner = (t.x == 1 ? 1 : 0) | (t.y == 1 ? 2 : 0);
            if (at[corner] != -1 && at[corner] != i) quad = false;
            at[corner] = i;
        }
        for (int c = 0; quad && c < 4; ++c) quad = at[c] != -1;
        // Two triangles of three corners each, sharing a diagonal.
        if (quad) {
            // Opposite corners have numbers that XOR to 3 (0 and 3, or 1 and 2); two corners on
            // one side, such as 0 and 1, do not.
            int shared = 0, count = 0;
            for (int c = 0; c < 4; ++c) {
                const bool first = at[c] == pair[0] || at[c] == pair[1] || at[c] == pair[2];
                const bool second = at[c] == pair[3] || at[c] == pair[4] || at[c] == pair[5];
                if (first && second) shared ^= c, ++count;
            }
            for (int t : {0, 3})
                if (pair[t] == pair[t + 1] || pair[t] == pair[t + 2] || pair[t + 1] == pair[t + 2])
                    quad = false;
            quad = quad && count == 2 && shared == 3;
        }
        const SDL_Vertex* p[4] = {};
        if (quad) {
            for (int c = 0; c < 4; ++c) p[c] = &vertices[static_cast<size_t>(at[c])];
            // The new corners take their colour from p[0], which is right only when all four
            // agree.
            for (int c = 1; c < 4; ++c) quad = quad && sameColour(p[c]->color, p[0]->color);
            quad = quad &&
                   std::abs(p[0]->position.x + p[3]->position.x - p[1]->position.x - p[2]->position.x) <=
                       kParallelogram &&
                   std::abs(p[0]->position.y + p[3]->position.y - p[1]->position.y - p[2]->position.y) <=
                       kParallelogram;
        }
        if (!quad) {
            for (int i : pair) outIndices.push_back(static_cast<int>(firstVertex) + i);
            continue;
        }
        // The outline through the quad's map of texture coordinates to pixels.
        const double ox = p[0]->position.x, oy = p[0]->position.y;
        // The quad's edges along u and v. For a quad at (10, 20), 100 wide and 50 high, the
        // outline corner (0.5, 1) lands on (60, 70).
        const double ux = p[1]->position.x - ox, uy = p[1]->position.y - oy;
        const double vx = p[2]->position.x - ox, vy = p[2]->position.y - oy;
        const int base = static_cast<int>(outVertices.size());
        for (int k = 0; k < outline.count; ++k) {
            const SDL_FPoint& t = outline.corners[static_cast<size_t>(k)];
            SDL_Vertex v = *p[0];
            v.position = {static_cast<float>(ox + t.x * ux + t.y * vx),
                          static_cast<float>(oy + t.x * uy + t.y * vy)};
            v.tex_coord = t;
            outVertices.push_back(v);
        }
        // A fan from the first corner fills the outline because it is convex; eight corners make
        // six triangles.
        for (int k = 1; k + 1 < outline.count; ++k) {
            outIndices.push_back(base);
            outIndices.push_back(base + k);
            outIndices.push_back(base + k + 1);
        }
        turned = true;
    }
    for (; g < indices.size(); ++g) outIndices.push_back(static_cast<int>(firstVertex) + indices[g]);
    // Back to the sizes on entry, so whatever the caller had in the outputs before stays as it
    // was.
    if (!turned) {
        outVertices.resize(firstVertex);
        outIndices.resize(firstIndex);
    }
    return turned;
}

}  // namespace engine
