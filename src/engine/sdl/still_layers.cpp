#include "engine/sdl/still_layers.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {
// Draws compared from the start of a frame; a screen's still part is a handful of pictures.
constexpr size_t kMostLayers = 32;
}  // namespace

StillLayers::StillLayers(SDL_Renderer* renderer) : renderer_(renderer) {}

StillLayers::~StillLayers() {
    if (target_) SDL_DestroyTexture(target_);
}

bool StillLayers::Layer::same(SDL_Texture* t, SDL_BlendMode m, std::span<const SDL_Vertex> v,
                              std::span<const int> i) const {
    return texture == t && mode == m && vertices.size() == v.size() && indices.size() == i.size() &&
           std::memcmp(vertices.data(), v.data(), v.size_bytes()) == 0 &&
           std::equal(indices.begin(), indices.end(), i.begin());
}

void StillLayers::beginFrame() {
    flush();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w != targetW_ || h != targetH_) built_ = 0;
    matched_ = 0;
    copied_ = 0;
    matching_ = true;
    recording_ = false;
    flushed_ = false;
}

void StillLayers::record(SDL_Texture* texture, SDL_BlendMode mode, std::span<const SDL_Vertex> vertices,
                         std::span<const int> indices) {
    if (count_ >= kMostLayers) {
        recording_ = false;
        return;
    }
    if (count_ == layers_.size()) layers_.emplace_back();
    Layer& layer = layers_[count_++];
    layer.texture = texture;
    layer.mode = mode;
    layer.vertices.assign(vertices.begin(), vertices.end());
    layer.indices.assign(indices.begin(), indices.end());
}

bool StillLayers::hold(SDL_Texture* texture, SDL_BlendMode mode, std::span<const SDL_Vertex> vertices,
                       std::span<const int> indices, bool opaqueCover) {
    if (matching_ && matched_ == 0 && !opaqueCover) {
        // Nothing opaque under the frame: what would be cached holds the last frame's pixels.
        matching_ = false;
        flushed_ = true;
        count_ = built_ = lastMatched_ = 0;
        return false;
    }
    if (matching_ && matched_ < count_ && layers_[matched_].same(texture, mode, vertices, indices)) {
        ++matched_;
        return true;
    }
    flush();
    if (recording_) record(texture, mode, vertices, indices);
    return false;
}

void StillLayers::flush() {
    if (flushed_) return;
    flushed_ = true;
    matching_ = false;
    // From here on, this frame's draws are recorded to be compared with the next frame's.
    const size_t m = matched_;
    const bool steady = m == lastMatched_;
    lastMatched_ = m;
    count_ = m;
    recording_ = true;
    if (built_ > m) built_ = 0;  // the texture holds layers this frame does not have
    if (m == 0) return;
    if (built_ != m && !(steady && build(m))) {
        replay(m);
        return;
    }
    SDL_RenderCopy(renderer_, target_, nullptr, nullptr);
    copied_ = static_cast<int>(m);
}

void StillLayers::forget() {
    flush();  // what is held is drawn while its textures are still there
    count_ = built_ = lastMatched_ = 0;
}

void StillLayers::replay(size_t count) {
    for (size_t k = 0; k < count; ++k) {
        const Layer& layer = layers_[k];
        if (layer.texture)
            SDL_SetTextureBlendMode(layer.texture, layer.mode);
        else
            SDL_SetRenderDrawBlendMode(renderer_, layer.mode);
        SDL_RenderGeometry(renderer_, layer.texture, layer.vertices.data(),
                           static_cast<int>(layer.vertices.size()), layer.indices.data(),
                           static_cast<int>(layer.indices.size()));
    }
}

bool StillLayers::build(size_t count) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    if (!target_ || w != targetW_ || h != targetH_) {
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        targetW_ = targetH_ = 0;
        if (!target_) return false;
        targetW_ = w, targetH_ = h;
        // Texel for pixel: unfiltered, and opaque (the first layer covers the content area).
        SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target_) != 0) return false;
    replay(count);
    SDL_SetRenderTarget(renderer_, previous);
    built_ = count;
    return true;
}

}  // namespace engine
