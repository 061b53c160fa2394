#pragma once
// SDL's software renderer steps a textured triangle's texture coordinates in 32-bit integers: the
// product of the triangle's doubled area (at half-pixel precision) and the texture's size in texels
// overflows once it passes 2^31. Such a triangle is then left out, or read far outside its texture
// (a crash). At 4 pixels a content unit a card picture stays below that; at 5 it does not. Here
// triangles too big for that are split into smaller ones, which draw the same pixels. Two triangles
// making an axis-aligned rectangle stay whole: SDL draws those as a rectangle copy, which has no such
// limit and is much faster.
#include <SDL.h>

#include <span>
#include <vector>

namespace engine {

// The largest |cross product| (pixels squared, twice the area) times the texture's larger side that a
// textured triangle may have: half of what SDL's integers hold, to spare.
inline constexpr double kSoftwareTriangleBudget = static_cast<double>(1 << 28);

// Whether the triangle pair at `first` (six indices) is an axis-aligned rectangle whose texture
// coordinates are axis-aligned too, in one colour, given as SDL recognises one: (a, b, c), (a, c, d).
bool isAxisAlignedQuad(std::span<const SDL_Vertex> vertices, std::span<const int> indices, size_t first);

// Splits every textured triangle over the budget for a texture of `textureSide` texels (its larger side)
// into triangles under it, appending to `outVertices`/`outIndices`. False (outputs untouched) when no
// triangle needs it.
bool splitForSoftware(std::span<const SDL_Vertex> vertices, std::span<const int> indices, int textureSide,
                      std::vector<SDL_Vertex>& outVertices, std::vector<int>& outIndices);

}  // namespace engine
