/*
 * Stands in for the drawing backend: picture lookups get made-up textures, and each drawTriangles
 * call is copied into a list a test can inspect. A texture is made at the first lookup of its name
 * and kept, so later lookups return the same pointer; size and existence queries take the same
 * path. beginFrame empties the list of calls, while the list of requested names and the textures
 * carry over from frame to frame. Text has no texture and measures as empty.
 */
#pragma once
// A renderer for unit tests: every picture exists at a given size (except names containing "missing"), and
// every geometry call is recorded with its vertices.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ports/renderer.h"

namespace wordlark::testing {

class RecordingRenderer : public engine::Renderer {
public:
    // The vertices and indices are copies, because the spans passed to a draw need not outlive it.
    // The texture is a borrowed pointer; one that came from picture() lives as long as this
    // renderer.
    struct Call {
        const engine::Texture* texture;
        engine::BlendMode blend;
        std::vector<engine::Vertex> vertices;
        std::vector<int> indices;
    };

    engine::Size pictureSizeFor = {64, 64};
    // Read when a texture is first made, so an entry added after the first lookup of its name
    // changes nothing.
    std::map<std::string, engine::Size> sizes;  // per picture, else `pictureSizeFor`
    std::vector<Call> calls;
    // Keeps repeats and missing names, and also grows through pictureSize and pictureExists.
    std::vector<std::string> requested;

    const engine::Texture* picture(const std::string& name) override {
        requested.push_back(name);
        if (name.find("missing") != std::string::npos) return nullptr;
        auto& t = textures_[name];
        if (!t) {
            t = std::make_unique<engine::Texture>();
            auto it = sizes.find(name);
            t->size = it != sizes.end() ? it->second : pictureSizeFor;
            // Two pixels a unit: the default 64 x 64 gives 128 x 128.
            t->pixelWidth = static_cast<int>(t->size.w * 2);
            t->pixelHeight = static_cast<int>(t->size.h * 2);
        }
        return t.get();
    }
    // Neither makes a texture nor records a request; a name not looked up before gives null.
    const engine::Texture* texture(const std::string& name) {
        auto it = textures_.find(name);
        return it == textures_.end() ? nullptr : it->second.get();
    }
    engine::Size pictureSize(const std::string& name) override {
        const engine::Texture* t = picture(name);
        return t ? t->size : engine::Size{};
    }
    bool pictureExists(const std::string& name) override { return picture(name) != nullptr; }
    const engine::Texture* text(const engine::TextStyle&, const std::string&) override { return nullptr; }
    engine::Size measureText(const engine::TextStyle&, const std::string&) override { return {}; }
    void drawTriangles(const engine::Texture* texture, std::span<const engine::Vertex> vertices,
                       std::span<const int> indices, engine::BlendMode blend) override {
        calls.push_back(
            {texture, blend, {vertices.begin(), vertices.end()}, {indices.begin(), indices.end()}});
    }
    void beginFrame(engine::Color) override { calls.clear(); }
    void endFrame() override {}
    bool savePng(const std::string&) override { return false; }
    int drawCallsThisFrame() const override { return static_cast<int>(calls.size()); }
    bool renderToJpeg(const std::string&, engine::Vec2, engine::Size, const std::function<void()>&,
                      int) override {
        return false;
    }
    // Counts distinct names; missing ones return before they reach the map.
    int loadedTextureCount() const override { return static_cast<int>(textures_.size()); }

private:
    std::map<std::string, std::unique_ptr<engine::Texture>> textures_;
};

}  // namespace wordlark::testing
