#pragma once
// Where a picture has any colour: its box cut down to an octagon around every texel that is not fully
// transparent, with a texel to spare all round, so that linear filtering just inside the edge reads what
// it read before. A picture drawn whole is drawn as that octagon instead: the pixels left out would have
// blended nothing over what is below them (a round bubble or flare leaves out a fifth of its square). A CPU
// rasteriser spends its time on every pixel of a triangle, transparent or not.
#include <SDL.h>

#include <array>
#include <span>
#include <vector>

namespace engine {

struct PictureOutline {
    // The octagon in texture coordinates (0..1), in order around it; fewer corners where sides vanish.
    std::array<SDL_FPoint, 8> corners{};
    int count = 0;
    bool opaque = false;   // no texel is transparent at all
    bool worthIt = false;  // the octagon leaves out enough of the box to be drawn in its place
};

// The outline of an ARGB8888 picture.
PictureOutline outlineOf(SDL_Surface* argb);

// Appends `vertices` and `indices` to the outputs, each quad that draws the whole picture (its corners at
// the texture's corners, a parallelogram in one colour, two triangles on a diagonal) turned into the
// outline mapped onto it. False (outputs untouched) when no quad was turned.
bool fitToOutline(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                  const PictureOutline& outline, std::vector<SDL_Vertex>& outVertices,
                  std::vector<int>& outIndices);

}  // namespace engine
