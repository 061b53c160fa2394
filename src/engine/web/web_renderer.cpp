/*
 * Turns drawing in content units into calls to the page's WebGL layer and caches the textures the
 * page hands back. picture() and text() open a texture when the cache has none and return a
 * Texture whose `native` points at the page's id, which drawTriangles() reads back. beginFrame()
 * advances the frame number that the caches use for ageing, so it comes before a frame's drawing
 * and endFrame() after it. Text textures depend on the pixel factor and the loaded fonts, and are
 * dropped when either changes; pictures are kept.
 */
#include "engine/web/web_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/web/js_bridge.h"

namespace engine {

namespace {

// Line height as a multiple of the font's pixel size, used for empty text: 20 pixels give a line
// of 24.
constexpr float kLineHeight = 1.2f;

// The separators stop neighbouring fields from running together into the key of another text. The
// pixel factor is not part of the key, which is why resize() has to drop the texts when it
// changes.
std::string keyOf(const TextStyle& s, const std::string& t) {
    return s.font + '\x1f' + std::to_string(s.size) + '\x1f' + s.cjk + '\x1f' + t;
}

}  // namespace

WebRenderer::WebRenderer(const ContentArea& content, Console& console)
    : content_(content),
      console_(console),
      scale_(content.scale),
      offX_(content.offsetX),
      offY_(content.offsetY) {
    ok_ = wl_gl_init() != 0;
    if (!ok_) console_.line("WebGL is not available in this browser");
    fontsGeneration_ = wl_fonts_generation();
}

WebRenderer::~WebRenderer() = default;

void WebRenderer::freeTexture(OwnedTexture& t) { wl_texture_free(t.id); }

void WebRenderer::resize(const ContentArea& content) {
    // Compared before content_ is overwritten; a change of offsets alone keeps the rasterised
    // texts.
    bool rasterChanged = content.scale != content_.scale;
    content_ = content;
    scale_ = content.scale;
    offX_ = content.offsetX;
    offY_ = content.offsetY;
    // Texts are rasterised at the pixel factor: a new factor draws them again.
    if (rasterChanged) dropTexts();
}

// Registers a face with the page on its first use and returns its CSS name from familyOf_
// afterwards. An empty name is remembered too, so a face the page gave no name for is not asked
// for again until setFonts() clears the map.
std::string WebRenderer::family(const FontFace& face, bool eager) {
    if (face.empty()) return {};
    const std::string key = face.isSystem() ? face.family : face.file;
    if (auto it = familyOf_.find(key); it != familyOf_.end()) {
        // A face registered to load later that is wanted now: the page starts loading it.
        if (eager && !face.isSystem() && eagerFaces_.insert(key).second) {
            int length = 0;
            // Only the request to load matters here: the name is already known, but the returned
            // copy still has to be freed.
            std::free(wl_font_face(key.c_str(), 0, 1, &length));
        }
        return it->second;
    }
    if (eager) eagerFaces_.insert(key);
    int length = 0;
    char* name = wl_font_face(key.c_str(), face.isSystem() ? 1 : 0, eager ? 1 : 0, &length);
    std::string css = name ? std::string(name, static_cast<size_t>(length)) : std::string();
    std::free(name);
    familyOf_[key] = css;
    return css;
}

// Both maps are cleared first, since family() would otherwise answer from the old table without
// registering anything. Texts are dropped last because their family lists may have changed.
void WebRenderer::setFonts(const FontTable& fonts) {
    fonts_ = fonts;
    familyOf_.clear();
    eagerFaces_.clear();
    family(fonts_.regular, true);
    family(fonts_.bold, true);
    const FontFace& interfaceCjk = fonts_.cjkFor(interfaceForm_.empty() ? fonts_.defaultCjk : interfaceForm_);
    for (const auto& [form, face] : fonts_.cjk)
        family(face, chineseInterface_ && face.file == interfaceCjk.file);
    fallbackFamilies_.clear();
    for (const auto& face : fonts_.fallbacks) {
        std::string css = family(face, false);
        if (!css.empty()) fallbackFamilies_ += ", " + css;
    }
    dropTexts();
}

// The order is the browser's order of preference, for example "A, B, C, sans-serif" with A the
// style's face, B its Chinese face and C a further one. Faces without a CSS name are left out.
std::string WebRenderer::families(const TextStyle& style) {
    std::string out;
    auto add = [&](const FontFace& face) {
        auto it = familyOf_.find(face.isSystem() ? face.family : face.file);
        if (it != familyOf_.end() && !it->second.empty()) out += (out.empty() ? "" : ", ") + it->second;
    };
    add(fonts_.faceFor(style.font));
    // The style's Chinese face is in the list; the page loads it once a text has Chinese characters.
    const FontFace& cjk = fonts_.cjkFor(style.cjk);
    // add() only looks names up, so the face has to be registered before it.
    family(cjk, false);
    add(cjk);
    out += fallbackFamilies_;
    return out + (out.empty() ? "sans-serif" : ", sans-serif");
}

bool WebRenderer::pictureExists(const std::string& name) { return pictureSize(name).w > 0; }

// Drops both the texture and the size, so the next request asks the page again; needed when the
// picture behind a name has changed.
void WebRenderer::forget(const std::string& name) {
    pictures_.erase(name);
    sizes_.erase(name);
}

// A missing picture's 0 x 0 is cached like any other size, so one that appears later is noticed
// only after forget().
Size WebRenderer::pictureSize(const std::string& name) {
    if (auto it = sizes_.find(name); it != sizes_.end()) return it->second;
    Size s{};
    wl_picture_size(name.c_str(), &s.w, &s.h);
    sizes_[name] = s;
    return s;
}

const Texture* WebRenderer::picture(const std::string& name) {
    if (auto kept = pictures_.find(name, frame_)) return *kept;
    int w = 0, h = 0;
    float factor = 1;
    int id = wl_picture_open(name.c_str(), content_.suffix.c_str(), &w, &h, &factor);
    if (id == 0 || w <= 0 || h <= 0) {
        console_.line("missing picture: " + name);
        return pictures_.keep(name, nullptr, frame_);
    }
    auto owned = std::make_unique<OwnedTexture>();
    owned->id = id;
    owned->tex.pixelWidth = w;
    owned->tex.pixelHeight = h;
    // Back to content units: a variant 200 pixels wide with factor 2 is 100 units wide.
    owned->tex.size = {w / factor, h / factor};
    // Points into the heap object, whose address stays the same when the unique_ptr moves into the
    // cache. It is valid only as long as that object lives.
    owned->tex.native = &owned->id;
    return pictures_.keep(name, std::move(owned), frame_);
}

Size WebRenderer::measureText(const TextStyle& style, const std::string& utf8) {
    // Fonts are sized in whole pixels, at least 1: size 15 at scale 1.5 is 22.5 and becomes 23.
    // text() rounds the same way, so that measured and drawn text agree.
    float px = std::max(1.0f, std::round(style.size * scale_));
    float w = 0, h = 0;
    wl_text_measure(families(style).c_str(), px, utf8.c_str(), &w, &h);
    if (utf8.empty()) h = px * kLineHeight;
    return {std::ceil(w) / scale_, std::ceil(h) / scale_};
}

const Texture* WebRenderer::text(const TextStyle& style, const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    std::string key = keyOf(style, utf8);
    if (auto kept = texts_.find(key, frame_)) return *kept;
    float px = std::max(1.0f, std::round(style.size * scale_));
    int w = 0, h = 0;
    int id = wl_text_open(families(style).c_str(), px, utf8.c_str(), &w, &h);
    if (id == 0) return texts_.keep(key, nullptr, frame_);
    auto owned = std::make_unique<OwnedTexture>();
    owned->id = id;
    owned->tex.pixelWidth = w;
    owned->tex.pixelHeight = h;
    owned->tex.size = {w / scale_, h / scale_};
    owned->tex.native = &owned->id;
    return texts_.keep(key, std::move(owned), frame_);
}

void WebRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, BlendMode blend) {
    // front() below needs at least one vertex.
    if (vertices.empty() || indices.empty()) return;
    static_assert(sizeof(Vertex) == 8 * sizeof(float), "the JavaScript layer reads eight floats a vertex");
    // Without a texture the id is 0, which the page never gives to an opened one.
    int id = texture && texture->native ? *static_cast<const int*>(texture->native) : 0;
    wl_draw(id, &vertices.front().x, static_cast<int>(vertices.size()), indices.data(),
            static_cast<int>(indices.size()), blend == BlendMode::Additive ? 1 : 0, scale_, offX_, offY_);
    ++drawCalls_;
}

void WebRenderer::beginFrame(Color clear) {
    // Counted up first, so that textures used in this frame are marked with the new number.
    ++frame_;
    drawCalls_ = 0;
    // Web fonts that arrived since the last frame: texts drawn with a stand-in face are drawn again.
    if (int generation = wl_fonts_generation(); generation != fontsGeneration_) {
        fontsGeneration_ = generation;
        dropTexts();
    }
    wl_frame_begin(clear.r, clear.g, clear.b, offX_, offY_, content_.width * scale_,
                   content_.height * scale_);
}

void WebRenderer::endFrame() { wl_frame_end(); }

bool WebRenderer::savePng(const std::string& path) { return wl_save_png(path.c_str()) != 0; }

// Runs `draw` with the mapping shifted so that `origin` lands on pixel 0: with origin.x 10 and
// scale 2, offX_ is -20 and content x 10 maps to 10 * 2 - 20 = 0. The scale stays that of the
// content area, so cached texts still fit. Each side is at least one pixel.
bool WebRenderer::renderToJpeg(const std::string& path, Vec2 origin, Size size,
                               const std::function<void()>& draw, int quality) {
    int w = std::max(1, static_cast<int>(std::lround(size.w * content_.scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.h * content_.scale)));
    if (!wl_offscreen_begin(w, h)) return false;
    float s = scale_, ox = offX_, oy = offY_;
    scale_ = content_.scale;
    offX_ = -origin.x * scale_;
    offY_ = -origin.y * scale_;
    draw();
    // The screen's mapping has to come back before anything else is drawn, whether or not the JPEG
    // can be written.
    scale_ = s;
    offX_ = ox;
    offY_ = oy;
    return wl_offscreen_end_jpeg(path.c_str(), quality) != 0;
}

void WebRenderer::dropTexts() { texts_.clear(); }

void WebRenderer::trimCaches() {
    // frame_ decides whether a trim is due; other calls return at once.
    if (!textureTrimDue(frame_)) return;
    pictures_.trim(frame_);
    texts_.trim(frame_);
}

int WebRenderer::loadedTextureCount() const { return pictures_.loadedCount() + texts_.loadedCount(); }

}  // namespace engine
