#pragma once
// Collects quads into batches: consecutive quads with the same texture and blend mode become one
// geometry call, so a thousand particles of one picture cost one call.
#include <vector>

#include "engine/ports/renderer.h"

namespace engine {

class DrawContext {
public:
    explicit DrawContext(Renderer& renderer) : renderer_(renderer) {}
    ~DrawContext() { flush(); }
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    Renderer& renderer() { return renderer_; }

    // A rectangle of `w` x `h` whose top-left corner is at local (x0, y0), placed by `m`.
    void quad(const Texture* tex, const Affine& m, float x0, float y0, float w, float h, Color c,
              BlendMode blend, float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
        begin(tex, blend);
        int base = static_cast<int>(vertices_.size());
        Vec2 p0 = m.apply({x0, y0}), p1 = m.apply({x0 + w, y0}), p2 = m.apply({x0 + w, y0 + h}),
             p3 = m.apply({x0, y0 + h});
        vertices_.push_back({p0.x, p0.y, u0, v0, c.r, c.g, c.b, c.a});
        vertices_.push_back({p1.x, p1.y, u1, v0, c.r, c.g, c.b, c.a});
        vertices_.push_back({p2.x, p2.y, u1, v1, c.r, c.g, c.b, c.a});
        vertices_.push_back({p3.x, p3.y, u0, v1, c.r, c.g, c.b, c.a});
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }

    // Raw triangles (already in content units).
    void triangles(const Texture* tex, BlendMode blend, const std::vector<Vertex>& v,
                   const std::vector<int>& idx) {
        begin(tex, blend);
        int base = static_cast<int>(vertices_.size());
        vertices_.insert(vertices_.end(), v.begin(), v.end());
        for (int i : idx) indices_.push_back(base + i);
    }

    // Reserve space for `quads` quads of one texture and blend; returns writable vertex/index storage
    // for particle systems that fill their own geometry.
    void begin(const Texture* tex, BlendMode blend) {
        if (!vertices_.empty() && (tex != texture_ || blend != blend_)) flush();
        texture_ = tex;
        blend_ = blend;
    }
    std::vector<Vertex>& vertexBuffer() { return vertices_; }
    std::vector<int>& indexBuffer() { return indices_; }

    void flush() {
        if (!vertices_.empty()) renderer_.drawTriangles(texture_, vertices_, indices_, blend_);
        vertices_.clear();
        indices_.clear();
    }

private:
    Renderer& renderer_;
    const Texture* texture_ = nullptr;
    BlendMode blend_ = BlendMode::Normal;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace engine
