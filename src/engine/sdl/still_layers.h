#pragma once
// The first draws of a frame that are the same as the last frame's (a background and the pictures that
// stay put on it) are drawn once into a texture of the window's size and copied from there each frame.
// Where OpenGL is a CPU rasteriser, every pixel of every layer costs processor time each frame; a copy of
// a texture at the window's own size, texel for pixel and unfiltered, is the cheapest thing it draws, and
// gives the same pixels as drawing the layers again.
//
// Only a frame that starts with an opaque draw over the whole content area is taken (the texture then
// holds no pixel of an earlier frame). The layers are cached after they were the same on two frames in a
// row, so a background that moves costs nothing more than drawing it.
#include <SDL.h>

#include <span>
#include <vector>

namespace engine {

class StillLayers {
public:
    explicit StillLayers(SDL_Renderer* renderer);
    ~StillLayers();
    StillLayers(const StillLayers&) = delete;
    StillLayers& operator=(const StillLayers&) = delete;

    void beginFrame();
    // Whether the draw is held back as one of the frame's still layers (drawn at `flush`). `opaqueCover`:
    // the draw is opaque over the whole content area. A draw not held flushes what was held first.
    bool hold(SDL_Texture* texture, SDL_BlendMode mode, std::span<const SDL_Vertex> vertices,
              std::span<const int> indices, bool opaqueCover);
    // Draws the layers held so far this frame: before any other draw, at the end of the frame, and before
    // its pixels are read.
    void flush();
    // Pictures or texts were let go: a texture made later may take the address of one the layers name.
    void forget();
    // Draws of the last frame copied from the texture (for tests and benchmarks).
    int copiedLayers() const { return copied_; }

private:
    struct Layer {
        SDL_Texture* texture;
        SDL_BlendMode mode;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        bool same(SDL_Texture* t, SDL_BlendMode m, std::span<const SDL_Vertex> v,
                  std::span<const int> i) const;
    };
    void record(SDL_Texture* texture, SDL_BlendMode mode, std::span<const SDL_Vertex> vertices,
                std::span<const int> indices);
    void replay(size_t count);
    bool build(size_t count);

    SDL_Renderer* renderer_;
    SDL_Texture* target_ = nullptr;
    int targetW_ = 0, targetH_ = 0;
    // The last frame's draws from its start, then this frame's once they differ: the first `count_` of
    // `layers_` (whose vectors are kept for their room).
    std::vector<Layer> layers_;
    size_t count_ = 0;
    size_t built_ = 0;        // layers drawn into target_
    size_t matched_ = 0;      // this frame's draws that are the same as layers_
    size_t lastMatched_ = 0;  // the last frame's
    bool matching_ = false;   // this frame's draws are still compared with layers_
    bool recording_ = false;  // this frame's draws are appended to layers_
    bool flushed_ = false;
    int copied_ = 0;
};

}  // namespace engine
