#pragma once
// The drawing port. Everything is drawn as textured triangles in content units; the backend maps content
// units to pixels (letterboxed and centred) and picks "@2x"/"@4x" picture variants from the pixel factor.
#include <functional>
#include <span>
#include <string>

#include "engine/content_area.h"
#include "engine/geometry.h"
#include "engine/text/font_table.h"

namespace engine {

enum class BlendMode { Normal, Additive };

struct Vertex {
    float x, y;        // content units
    float u, v;        // texture coordinates 0..1
    float r, g, b, a;  // colour multiplier 0..1 (a = opacity)
};

// A loaded picture or rendered text. `size` is its natural size in content units (pixels of the plain
// variant), whichever variant was loaded.
struct Texture {
    int pixelWidth = 0, pixelHeight = 0;
    Size size;
    void* native = nullptr;  // backend object
    // A text's colour glyphs (emoji), when it has any: a picture of the same size drawn over the text in
    // its own colours, where the text itself takes the colour it is drawn with.
    const Texture* ownColours = nullptr;
};

// Font of a TrueType text. `font` is a font name the app uses ("HelveticaNeue", "Droid Sans Bold",
// "system", ...) and `cjk` the Chinese form ("zh-Hant" or "zh-Hans"); the font table the app hands to the
// renderer says which faces those are.
struct TextStyle {
    std::string font = "system";
    float size = 14;
    std::string cjk = "zh-Hant";
    bool operator==(const TextStyle&) const = default;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // A picture by resource name ("images/star.png") or absolute path; nullptr when it cannot be loaded
    // (reported once on the console by the backend).
    virtual const Texture* picture(const std::string& name) = 0;
    // Natural size in content units without decoding the whole picture; {0,0} when missing.
    virtual Size pictureSize(const std::string& name) = 0;
    virtual bool pictureExists(const std::string& name) = 0;
    // A new mapping of content units to pixels (the output was resized or moved to another screen).
    virtual void setContentArea(const ContentArea& /*content*/) {}
    // Drops the cached picture and size of `name`, so the next use reads the file again (a file that was
    // replaced on disk, such as a new photo under the same name).
    virtual void forget(const std::string& /*name*/) {}
    // The faces texts are drawn with (see FontTable); a renderer that draws no TrueType text ignores it.
    virtual void setFonts(const FontTable& /*fonts*/) {}
    // White text (tint it through vertex colours); nullptr for an empty text.
    virtual const Texture* text(const TextStyle& style, const std::string& utf8) = 0;
    virtual Size measureText(const TextStyle& style, const std::string& utf8) = 0;

    // Draws `indices.size() / 3` triangles; `texture` may be nullptr for plain colour.
    virtual void drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                               std::span<const int> indices, BlendMode blend) = 0;

    virtual void beginFrame(Color clear) = 0;
    virtual void endFrame() = 0;
    virtual bool savePng(const std::string& path) = 0;
    // Geometry calls issued since the last beginFrame (for batching checks and benchmarks).
    virtual int drawCallsThisFrame() const = 0;
    // Drops cached text textures that were not used for a while (called once per frame).
    virtual void trimCaches() {}
    // Draws with `draw` into an offscreen picture of the content rectangle at `origin` of `size` (content
    // units, at the screen's pixel factor) and writes it as a JPEG file.
    virtual bool renderToJpeg(const std::string& path, Vec2 origin, Size size,
                              const std::function<void()>& draw, int quality = 90) = 0;
    virtual int loadedTextureCount() const = 0;
};

}  // namespace engine
