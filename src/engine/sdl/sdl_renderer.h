#pragma once
// The renderer over an SDL_Renderer: a window's GPU or software renderer, or a software renderer on an
// offscreen surface for headless runs. Pictures come through SDL_image (with "@2x"/"@4x" variants), texts
// through SDL_ttf in the faces of the app's font table (sdl_text.h).
#include <SDL.h>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/console.h"
#include "engine/content_area.h"
#include "engine/ports/renderer.h"
#include "engine/ports/texture_cache.h"
#include "engine/sdl/picture_outline.h"
#include "engine/sdl/sdl_text.h"
#include "engine/sdl/still_layers.h"

namespace engine {

// Whether four vertices in two triangles make an axis-aligned rectangle (pixels) holding all of `area`.
bool coversRectangle(std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                     const SDL_Rect& area);

class SdlRenderer : public Renderer {
public:
    // `renderer` is borrowed; pictures and bundled faces are looked up under `resourceDir`.
    SdlRenderer(SDL_Renderer* renderer, const ContentArea& content, std::string resourceDir,
                Console& console);
    ~SdlRenderer() override;

    const Texture* picture(const std::string& name) override;
    Size pictureSize(const std::string& name) override;
    bool pictureExists(const std::string& name) override;
    void forget(const std::string& name) override;
    void setFonts(const FontTable& fonts) override;
    const Texture* text(const TextStyle& style, const std::string& utf8) override;
    Size measureText(const TextStyle& style, const std::string& utf8) override;
    void drawTriangles(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices,
                       BlendMode blend) override;
    void beginFrame(Color clear) override;
    void endFrame() override;
    bool savePng(const std::string& path) override;
    int drawCallsThisFrame() const override { return drawCalls_; }
    void trimCaches() override;
    bool renderToJpeg(const std::string& path, Vec2 origin, Size size, const std::function<void()>& draw,
                      int quality) override;
    int loadedTextureCount() const override;

    SDL_Renderer* native() const { return renderer_; }
    // A new mapping of content units to pixels (the window was resized or moved to another screen). Texts
    // are rasterised again at the new pixel factor, and pictures reloaded when it asks for another variant.
    void setContentArea(const ContentArea& content) override;
    // The SDL driver's name ("opengl", "software"), "none" without one.
    std::string driverName() const;
    bool present = true;  // window renderers present at endFrame
    // Whether a frame's unchanging first layers are drawn once into a texture and copied from there
    // (still_layers.h); on with OpenGL, off with the software renderer, where copying costs as much.
    void cacheStillLayers(bool on);
    // Whether pictures drawn whole are drawn as their outline (picture_outline.h); on with OpenGL. SDL's
    // software renderer copies an axis-aligned picture as a rectangle, which a polygon would not be.
    void fitToOutlines(bool on) { fitToOutlines_ = on; }
    // Layers of the last frame that came from that texture.
    int stillLayersCopied() const { return stillLayers_ ? stillLayers_->copiedLayers() : 0; }

private:
    struct OwnedTexture {
        Texture tex;
        SDL_Texture* sdl = nullptr;
        PictureOutline outline;  // a picture's (the SDL texture's user data points here)
        Texture colourTex;       // a text's colour glyphs (tex.ownColours points here)
        SDL_Texture* colourSdl = nullptr;
    };
    static void destroyTextures(OwnedTexture& t);
    std::string resolve(const std::string& name, const std::string& suffix) const;
    SDL_Texture* loadPictureTexture(const std::string& path, PictureOutline& outline);
    SDL_Rect contentPixels() const;
    // The frame's pending clear; `contentCovered`: the first draw is opaque over the whole content area.
    void clearFrame(bool contentCovered);

    SDL_Renderer* renderer_;
    ContentArea content_;
    std::string resourceDir_;
    Console& console_;
    SdlText text_;
    TextureCache<OwnedTexture> pictures_{kPictureKeepFrames, true, destroyTextures};
    std::unordered_map<std::string, Size> sizes_;
    TextureCache<OwnedTexture> texts_{kTextKeepFrames, false, destroyTextures};
    unsigned frame_ = 0;
    int drawCalls_ = 0;
    Color clearColour_{};
    bool clearPending_ = false;
    // OpenGL draws the pixels whose centres a triangle holds. SDL's software renderer draws a rectangle as
    // whole pixels from its rounded corners, so there a picture that covers the content area by its
    // pixel centres may leave an edge column undrawn: it always clears.
    bool coverageByPixelCentres_ = false;
    bool software_ = false;  // SDL's software renderer, with its limits on textured triangles
    std::vector<SDL_Vertex> scratch_;
    // The software renderer's share of a draw whose triangles were too big for it (software_triangles.h).
    std::vector<SDL_Vertex> splitVertices_;
    std::vector<int> splitIndices_;
    std::unique_ptr<StillLayers> stillLayers_;
    bool fitToOutlines_ = false;
    std::vector<SDL_Vertex> outlineVertices_;
    std::vector<int> outlineIndices_;
    // Mapping from content units to pixels (changed while rendering offscreen).
    float scale_, offX_, offY_;
};

}  // namespace engine
