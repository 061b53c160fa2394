#include "engine/sdl/software_triangles.h"

#include <cmath>
#include <tuple>

namespace engine {

namespace {

// Halving a triangle halves its area: this many halvings bring any triangle of a screen's size
// (thousands of pixels a side, a texture of thousands of texels) under the budget.
constexpr int kMaxSplitDepth = 20;

double crossOf(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c) {
    const double abx = b.position.x - a.position.x, aby = b.position.y - a.position.y;
    const double acx = c.position.x - a.position.x, acy = c.position.y - a.position.y;
    return std::fabs(abx * acy - aby * acx);
}

bool tooBig(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, int textureSide) {
    return crossOf(a, b, c) * textureSide > kSoftwareTriangleBudget;
}

Uint8 mid(Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); }

SDL_Vertex midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    SDL_Vertex m;
    m.position = {(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2};
    m.tex_coord = {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2};
    m.color = {mid(a.color.r, b.color.r), mid(a.color.g, b.color.g), mid(a.color.b, b.color.b),
               mid(a.color.a, b.color.a)};
    return m;
}

float lengthSquared(const SDL_Vertex& a, const SDL_Vertex& b) {
    const float dx = b.position.x - a.position.x, dy = b.position.y - a.position.y;
    return dx * dx + dy * dy;
}

// Appends triangle (a, b, c), given as indices into `out`, halving it across its longest edge while it
// is over the budget. The midpoint of a shared edge is computed alike from both sides: no cracks.
void emit(std::vector<SDL_Vertex>& out, std::vector<int>& indices, int a, int b, int c, int textureSide,
          int depth) {
    if (depth >= kMaxSplitDepth || !tooBig(out[a], out[b], out[c], textureSide)) {
        indices.insert(indices.end(), {a, b, c});
        return;
    }
    // Rotate so that (a, b) is the longest edge.
    const float ab = lengthSquared(out[a], out[b]), bc = lengthSquared(out[b], out[c]),
                ca = lengthSquared(out[c], out[a]);
    if (bc >= ab && bc >= ca)
        std::tie(a, b, c) = std::tuple{b, c, a};
    else if (ca >= ab && ca >= bc)
        std::tie(a, b, c) = std::tuple{c, a, b};
    out.push_back(midpoint(out[a], out[b]));
    const int m = static_cast<int>(out.size()) - 1;
    emit(out, indices, a, m, c, textureSide, depth + 1);
    emit(out, indices, m, b, c, textureSide, depth + 1);
}

bool same(const SDL_Color& x, const SDL_Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

}  // namespace

bool isAxisAlignedQuad(std::span<const SDL_Vertex> v, std::span<const int> indices, size_t first) {
    if (first + 6 > indices.size()) return false;
    // SDL takes a pair for a rectangle only in this form: (a, b, c), (a, c, d), its diagonal a-c.
    if (indices[first + 3] != indices[first] || indices[first + 4] != indices[first + 2]) return false;
    int corners[4], n = 0;
    for (size_t k = first; k < first + 6; ++k) {
        const int i = indices[k];
        if (i < 0 || static_cast<size_t>(i) >= v.size()) return false;
        bool seen = false;
        for (int j = 0; j < n; ++j) seen = seen || corners[j] == i;
        if (!seen) {
            if (n == 4) return false;
            corners[n++] = i;
        }
    }
    if (n != 4) return false;
    // Each corner shares its x (and its u) with one other corner and its y (and its v) with another.
    for (int j = 0; j < 4; ++j) {
        const SDL_Vertex& p = v[static_cast<size_t>(corners[j])];
        int sameX = 0, sameY = 0;
        for (int k = 0; k < 4; ++k) {
            if (k == j) continue;
            const SDL_Vertex& q = v[static_cast<size_t>(corners[k])];
            if (!same(p.color, q.color)) return false;
            if (p.position.x == q.position.x) {
                if (p.tex_coord.x != q.tex_coord.x) return false;
                ++sameX;
            }
            if (p.position.y == q.position.y) {
                if (p.tex_coord.y != q.tex_coord.y) return false;
                ++sameY;
            }
        }
        if (sameX != 1 || sameY != 1) return false;
    }
    const SDL_FPoint a = v[static_cast<size_t>(indices[first])].position,
                     c = v[static_cast<size_t>(indices[first + 2])].position;
    return a.x != c.x && a.y != c.y;
}

bool splitForSoftware(std::span<const SDL_Vertex> vertices, std::span<const int> indices, int textureSide,
                      std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices) {
    if (textureSide <= 0 || indices.size() % 3 != 0) return false;
    for (int i : indices)
        if (i < 0 || static_cast<size_t>(i) >= vertices.size())
            return false;  // SDL refuses such a batch whole
    auto at = [&](size_t k) -> const SDL_Vertex& { return vertices[static_cast<size_t>(indices[k])]; };
    // SDL pairs a triangle with the next one wherever it stands in the batch; so does this.
    bool any = false;
    for (size_t k = 0; k < indices.size() && !any; k += 3) {
        if (isAxisAlignedQuad(vertices, indices, k)) {
            k += 3;
            continue;
        }
        any = tooBig(at(k), at(k + 1), at(k + 2), textureSide);
    }
    if (!any) return false;
    outVertices.assign(vertices.begin(), vertices.end());
    outIndices.clear();
    for (size_t k = 0; k < indices.size(); k += 3) {
        if (isAxisAlignedQuad(vertices, indices, k)) {
            outIndices.insert(outIndices.end(), indices.begin() + static_cast<long>(k),
                              indices.begin() + static_cast<long>(k + 6));
            k += 3;
            continue;
        }
        emit(outVertices, outIndices, indices[k], indices[k + 1], indices[k + 2], textureSide, 0);
    }
    return true;
}

}  // namespace engine
