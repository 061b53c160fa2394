#pragma once
// The renderer on WebGL: the same textured triangles as the desktop, drawn by the JavaScript layer into the
// page's canvas, letterboxed and centred. Pictures come from the resource folder on the server (the best
// "@2x"/"@4x" variant for the pixel factor) or from the file system; they decode in the background, and a
// picture still on its way draws nothing for those frames. Texts are rasterised with the browser's canvas
// text in our own font files (web fonts), with the system's fonts for characters they lack.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/console.h"
#include "engine/content_area.h"
#include "engine/ports/renderer.h"
#include "engine/ports/texture_cache.h"

namespace engine {

class WebRenderer : public Renderer {
public:
    WebRenderer(const ContentArea& content, Console& console);
    ~WebRenderer() override;
    WebRenderer(const WebRenderer&) = delete;
    WebRenderer& operator=(const WebRenderer&) = delete;

    bool ok() const { return ok_; }
    // The canvas changed size: same content units, new letterbox.
    void resize(const ContentArea& content);
    void setContentArea(const ContentArea& content) override { resize(content); }

    const Texture* picture(const std::string& name) override;
    Size pictureSize(const std::string& name) override;
    bool pictureExists(const std::string& name) override;
    void forget(const std::string& name) override;
    // Registers the table's faces with the page as web fonts: the regular and bold faces load at once
    // (start-up waits for them), and so does the Chinese face of the interface's form when the interface
    // is in Chinese; otherwise a Chinese face loads when a text first has Chinese characters, the further
    // faces when a text first needs them.
    void setFonts(const FontTable& fonts) override;
    // The Chinese form of the interface language, and whether the interface is in Chinese, before
    // setFonts; the table's default form, not Chinese, when not set.
    void setInterfaceChineseForm(std::string form, bool chineseInterface) {
        interfaceForm_ = std::move(form);
        chineseInterface_ = chineseInterface;
    }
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

private:
    struct OwnedTexture {
        Texture tex;
        int id = 0;
    };
    static void freeTexture(OwnedTexture& t);
    // The CSS font-family list of a text style: its face, its Chinese face, the further faces of the
    // table, then the system's.
    std::string families(const TextStyle& style);
    std::string family(const FontFace& face, bool eager);
    void dropTexts();

    ContentArea content_;
    Console& console_;
    bool ok_ = false;
    TextureCache<OwnedTexture> pictures_{kPictureKeepFrames, true, freeTexture};
    std::unordered_map<std::string, Size> sizes_;
    TextureCache<OwnedTexture> texts_{kTextKeepFrames, false, freeTexture};
    int fontsGeneration_ = 0;
    FontTable fonts_;
    std::unordered_map<std::string, std::string> familyOf_;  // face file or family -> CSS family
    std::unordered_set<std::string> eagerFaces_;             // faces asked to load at once
    std::string interfaceForm_;
    bool chineseInterface_ = false;
    std::string fallbackFamilies_;
    unsigned frame_ = 0;
    int drawCalls_ = 0;
    float scale_, offX_, offY_;
};

}  // namespace engine
