/*
 * Draws the engine's triangles with an SDL renderer, turning content units into output pixels, and
 * makes the textures of pictures and texts the first time they are asked for. Those textures
 * belong to caches stamped with the frame number, which also remember failures. A frame runs from
 * beginFrame through drawTriangles to endFrame, and its clearing waits for the first draw. Draws
 * may be held back in still layers, so these are flushed before pixels are read or the target
 * changes, and told to forget when textures are dropped.
 */
#include "engine/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/sdl/software_triangles.h"

namespace engine {

namespace {

// The separator keeps neighbouring fields apart: without it, font "A1" at size 2 and font "A" at
// size 12 would both start with "A12".
std::string keyOf(const TextStyle& s, const std::string& t) {
    return s.font + '\x1f' + std::to_string(s.size) + '\x1f' + s.cjk + '\x1f' + t;
}

// Values outside 0..1 are clamped before scaling, so they cannot wrap round in a byte: 1.2 gives
// 255, and 0.5 gives 127.5, rounded to 128.
Uint8 toByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Reads the pixel size from a PNG header without decoding the picture.
bool pngSize(const std::string& path, int& w, int& h) {
    // 24 bytes are enough: the 8-byte signature, the length and type of the first chunk, then
    // width and height of 4 bytes each.
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), 24)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, b)) return false;
    // PNG numbers have the high byte first: 0, 0, 2, 128 is 2 * 256 + 128 = 640.
    w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
    h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
    // A size with its top bit set is negative as an int and is refused together with zero.
    return w > 0 && h > 0;
}

}  // namespace

// The directory is copied into resourceDir_ and then moved into text_. Members are initialised in
// the order of their declaration, so resourceDir_ has to stay declared before text_.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, const ContentArea& content, std::string resourceDir,
                         Console& console)
    : renderer_(renderer),
      content_(content),
      resourceDir_(resourceDir),
      console_(console),
      text_(std::move(resourceDir), console),
      scale_(content.scale),
      offX_(content.offsetX),
      offY_(content.offsetY) {
    int flags = IMG_INIT_PNG | IMG_INIT_JPG;
    IMG_Init(flags);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    // If SDL cannot describe the renderer, it counts as a hardware one.
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    coverageByPixelCentres_ = !software_;
    cacheStillLayers(!software_);
    fitToOutlines_ = !software_;
}

// Asking for the state it is already in changes nothing, so layers in use are not thrown away.
void SdlRenderer::cacheStillLayers(bool on) {
    if (on && !stillLayers_)
        stillLayers_ = std::make_unique<StillLayers>(renderer_);
    else if (!on && stillLayers_)
        stillLayers_.reset();
}

// Textures belong to the SDL renderer, which is not destroyed here and has to outlive this object.
// The layers go first, before the textures their held draws may use.
SdlRenderer::~SdlRenderer() {
    stillLayers_.reset();
    pictures_.clear();
    texts_.clear();
}

// The pointers are cleared so that a second call on the same entry destroys nothing twice.
void SdlRenderer::destroyTextures(OwnedTexture& t) {
    if (t.sdl) SDL_DestroyTexture(t.sdl);
    if (t.colourSdl) SDL_DestroyTexture(t.colourSdl);
    t.sdl = t.colourSdl = nullptr;
}

std::string SdlRenderer::resolve(const std::string& name, const std::string& suffix) const {
    std::string base = !name.empty() && name[0] == '/' ? name : resourceDir_ + "/" + name;
    if (suffix.empty()) return base;
    auto dot = base.find_last_of('.');
    auto slash = base.find_last_of('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return base + suffix;
    return base.substr(0, dot) + suffix + base.substr(dot);
}

bool SdlRenderer::pictureExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(resolve(name, ""), ec) ||
           std::filesystem::is_regular_file(resolve(name, "@2x"), ec);
}

// The size is dropped even when no texture was loaded, so the next pictureSize reads the file
// again.
void SdlRenderer::forget(const std::string& name) {
    if (pictures_.erase(name) && stillLayers_) stillLayers_->forget();
    sizes_.erase(name);
}

Size SdlRenderer::pictureSize(const std::string& name) {
    // A size of zero, from a file that could not be read, is kept as well until forget is called
    // for the name.
    if (auto it = sizes_.find(name); it != sizes_.end()) return it->second;
    Size s{};
    int w = 0, h = 0;
    std::string plain = resolve(name, "");
    // The header is tried first because it spares decoding the picture. Full decoding is left for
    // a plain file that is not a PNG.
    if (pngSize(plain, w, h)) {
        s = {static_cast<float>(w), static_cast<float>(h)};
    } else if (pngSize(resolve(name, "@2x"), w, h)) {
        // An "@2x" file has two pixels to a unit, so 101 pixels are 50.5 units.
        s = {w / 2.0f, h / 2.0f};
    } else if (SDL_Surface* surf = IMG_Load(plain.c_str())) {
        s = {static_cast<float>(surf->w), static_cast<float>(surf->h)};
        SDL_FreeSurface(surf);
    }
    sizes_[name] = s;
    return s;
}

// True when the four vertices and two triangles fill every pixel of the area, so that nothing
// beneath can show through. Any doubtful shape gives false, which costs no more than a needless
// clear.
bool coversRectangle(std::span<const SDL_Vertex> v, std::span<const int> indices, const SDL_Rect& area) {
    if (v.size() != 4 || indices.size() != 6) return false;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (const SDL_Vertex& p : v) {
        x0 = std::min(x0, p.position.x), x1 = std::max(x1, p.position.x);
        y0 = std::min(y0, p.position.y), y1 = std::max(y1, p.position.y);
    }
    // A pixel is drawn when its centre is inside; a sixteenth of a pixel to spare.
    constexpr float kCentre = 0.5f, kSpare = 1.0f / 16;
    // For an area from 0 to 100 the quad has to start at 0.4375 or before and end at 99.5625 or
    // after.
    if (x0 > area.x + kCentre - kSpare || y0 > area.y + kCentre - kSpare ||
        x1 < area.x + area.w - kCentre + kSpare || y1 < area.y + area.h - kCentre + kSpare)
        return false;
    // Each vertex at a corner of its bounding box, all four corners taken: an axis-aligned rectangle.
    int corner[4], taken = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Comparing floats exactly works here, as the bounds are copies of these same coordinates.
        const SDL_FPoint& p = v[i].position;
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        // Bit 0 stands for right and bit 1 for bottom: top left 0, top right 1, bottom left 2,
        // bottom right 3.
        corner[i] = (p.x == x1 ? 1 : 0) | (p.y == y1 ? 2 : 0);
        taken |= 1 << corner[i];
    }
    // Two vertices on one corner leave a bit unset. A quad of no width fails too, since all its
    // vertices count as right.
    if (taken != 0xF) return false;
    // The tests below merely compare index numbers, so an index past the four vertices would
    // otherwise slip through.
    for (int i : indices)
        if (i < 0 || i > 3) return false;
    // Two triangles of three corners each are the rectangle's two halves when they share exactly its
    // diagonal, two opposite corners.
    auto in = [&](int first, int i) {
        return indices[first] == i || indices[first + 1] == i || indices[first + 2] == i;
    };
    int shared[4], n = 0;
    // A triangle that repeats a vertex has no area and would leave its half uncovered.
    for (int first : {0, 3})
        if (indices[first] == indices[first + 1] || indices[first] == indices[first + 2] ||
            indices[first + 1] == indices[first + 2])
            return false;
    for (int i = 0; i < 4; ++i)
        if (in(0, i) && in(3, i)) shared[n++] = i;
    // Opposite corners differ in both bits, so their XOR is 3. Indices 0,1,2 and 0,2,3 on vertices
    // going round share vertices 0 and 2, at corners 0 and 3. Two triangles sharing a side
    // instead, such as corners 0 and 1, overlap and leave a gap.
    return n == 2 && (corner[shared[0]] ^ corner[shared[1]]) == 3;
}

// The surface is converted to ARGB8888 because outlineOf reads that format, and it is freed once
// both the texture and the outline are made. The result is null when loading, converting or
// creating the texture fails.
SDL_Texture* SdlRenderer::loadPictureTexture(const std::string& path, PictureOutline& outline) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return nullptr;
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, rgba);
    outline = outlineOf(rgba);
    SDL_FreeSurface(rgba);
    return t;
}

const Texture* SdlRenderer::picture(const std::string& name) {
    if (auto kept = pictures_.find(name, frame_)) return *kept;
    // Best variant for the pixel factor first, then the others.
    std::vector<std::pair<std::string, float>> tries;
    if (content_.suffix == "@4x")
        tries = {{"@4x", 4}, {"@2x", 2}, {"", 1}};
    else if (content_.suffix == "@2x")
        tries = {{"@2x", 2}, {"", 1}, {"@4x", 4}};
    else
        tries = {{"", 1}, {"@2x", 2}, {"@4x", 4}};
    // An absolute path names one exact file, so no variants are tried and a pixel is a unit.
    if (!name.empty() && name[0] == '/') tries = {{"", 1}};
    for (const auto& [suffix, factor] : tries) {
        std::string path = resolve(name, suffix);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        PictureOutline outline;
        SDL_Texture* t = loadPictureTexture(path, outline);
        // A file that exists but cannot be decoded falls through to the next variant.
        if (!t) continue;
        auto owned = std::make_unique<OwnedTexture>();
        owned->outline = outline;
        // drawTriangles finds the outline through this pointer. It points into the heap object, so
        // moving the unique_ptr into the cache leaves it valid, and the texture must not outlive
        // that object.
        SDL_SetTextureUserData(t, &owned->outline);
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        owned->sdl = t;
        owned->tex.pixelWidth = w;
        owned->tex.pixelHeight = h;
        // In units, whichever variant was found: 200 pixels of an "@2x" file are 100 units.
        owned->tex.size = {w / factor, h / factor};
        owned->tex.native = t;
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        return pictures_.keep(name, std::move(owned), frame_);
    }
    console_.line("missing picture: " + name);
    // Keeping null under the name spares the search and the message on later calls while the entry
    // lasts.
    return pictures_.keep(name, nullptr, frame_);
}

// Texts rendered with the previous fonts are dropped, so a texture pointer got from text() before
// this call must not be used after it.
void SdlRenderer::setFonts(const FontTable& fonts) {
    text_.setFonts(fonts);
    if (stillLayers_) stillLayers_->forget();
    texts_.clear();
}

// Measured at the same scale text() renders at, so that layout and drawing agree.
Size SdlRenderer::measureText(const TextStyle& style, const std::string& utf8) {
    return text_.measure(style, utf8, scale_);
}

const Texture* SdlRenderer::text(const TextStyle& style, const std::string& utf8) {
    if (utf8.empty()) return nullptr;
    std::string key = keyOf(style, utf8);
    if (auto kept = texts_.find(key, frame_)) return *kept;
    SdlText::Surfaces surfaces = text_.render(style, utf8, scale_);
    SDL_Surface* surf = surfaces.white;
    if (!surf) return texts_.keep(key, nullptr, frame_);
    SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surf);
    auto owned = std::make_unique<OwnedTexture>();
    owned->sdl = t;
    owned->tex.pixelWidth = surf->w;
    owned->tex.pixelHeight = surf->h;
    // Rendered at output resolution and handed out in units: 60 pixels at scale 2 are 30 units.
    owned->tex.size = {surf->w / scale_, surf->h / scale_};
    owned->tex.native = t;
    SDL_FreeSurface(surf);
    if (surfaces.colour) {
        owned->colourSdl = SDL_CreateTextureFromSurface(renderer_, surfaces.colour);
        SDL_FreeSurface(surfaces.colour);
        if (owned->colourSdl) {
            SDL_SetTextureBlendMode(owned->colourSdl, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(owned->colourSdl, SDL_ScaleModeLinear);
            // Copied before ownColours is set below, so the colour texture does not point to
            // itself.
            owned->colourTex = owned->tex;
            owned->colourTex.native = owned->colourSdl;
            // Both textures sit in one heap object, so this pointer survives the move into the
            // cache.
            owned->tex.ownColours = &owned->colourTex;
        }
    }
    // Without the white texture the text counts as failed; a colour texture already made is
    // released too, and null is kept for the key.
    if (!t) {
        destroyTextures(*owned);
        return texts_.keep(key, nullptr, frame_);
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return texts_.keep(key, std::move(owned), frame_);
}

// Converts the vertices, picks the blend mode, does the pending clear, then narrows pictures to
// their outlines and either hands the draw to the still layers or sends it to SDL. The order
// matters: the cover test needs the quad before it is narrowed, and the clear has to come before
// anything is drawn.
void SdlRenderer::drawTriangles(const Texture* texture, std::span<const Vertex> vertices,
                                std::span<const int> indices, BlendMode blend) {
    if (vertices.empty() || indices.empty()) return;
    scratch_.resize(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vertex& v = vertices[i];
        // Units to pixels: x = 10 at scale 2 with an offset of 5 lands on pixel 25.
        scratch_[i].position = {v.x * scale_ + offX_, v.y * scale_ + offY_};
        scratch_[i].tex_coord = {v.u, v.v};
        scratch_[i].color = {toByte(v.r), toByte(v.g), toByte(v.b), toByte(v.a)};
    }
    SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Texture* t = texture ? static_cast<SDL_Texture*>(texture->native) : nullptr;
    // A picture's outline (texts have none).
    const auto* outline = t ? static_cast<const PictureOutline*>(SDL_GetTextureUserData(t)) : nullptr;
    // Pictures without a single transparent pixel are drawn without blending where they are drawn at full
    // opacity, which a CPU rasteriser does several times faster.
    if (outline && outline->opaque && blend == BlendMode::Normal &&
        std::all_of(vertices.begin(), vertices.end(), [](const Vertex& v) { return v.a >= 1.0f; }))
        mode = SDL_BLENDMODE_NONE;
    const bool opaqueCover =
        mode == SDL_BLENDMODE_NONE && t && coversRectangle(scratch_, indices, contentPixels());
    // The clear under a covering opaque picture is skipped just where pixels are drawn by their
    // centres, the rule coversRectangle goes by. A software renderer gets the full clear.
    if (clearPending_) clearFrame(coverageByPixelCentres_ && opaqueCover);
    ++drawCalls_;
    std::span<const SDL_Vertex> geometry = scratch_;
    std::span<const int> geometryIndices = indices;
    // An opaque picture has no transparent pixels to leave out, so it keeps its two triangles.
    if (outline && fitToOutlines_ && mode != SDL_BLENDMODE_NONE) {
        outlineVertices_.clear();
        outlineIndices_.clear();
        // On false the outputs stay untouched, and the spans go on pointing at the original
        // geometry.
        if (fitToOutline(scratch_, indices, *outline, outlineVertices_, outlineIndices_))
            geometry = outlineVertices_, geometryIndices = outlineIndices_;
    }
    // When the layers take the draw, nothing is sent to SDL here. It has been counted in
    // drawCalls_ all the same.
    if (stillLayers_ && stillLayers_->hold(t, mode, geometry, geometryIndices, opaqueCover)) return;
    // SDL blends textured geometry by the texture's mode and plain geometry by the renderer's. The
    // mode is set at each draw because an earlier one may have left another on the same texture.
    if (t)
        SDL_SetTextureBlendMode(t, mode);
    else
        SDL_SetRenderDrawBlendMode(renderer_, mode);
    const SDL_Vertex* drawn = geometry.data();
    int vertexCount = static_cast<int>(geometry.size());
    std::span<const int> drawnIndices = geometryIndices;
    if (t && software_) {
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        // When nothing is split the result is false and the geometry is drawn as it is.
        if (splitForSoftware(geometry, geometryIndices, std::max(w, h), splitVertices_, splitIndices_)) {
            drawn = splitVertices_.data();
            vertexCount = static_cast<int>(splitVertices_.size());
            drawnIndices = splitIndices_;
        }
    }
    SDL_RenderGeometry(renderer_, t, drawn, vertexCount, drawnIndices.data(),
                       static_cast<int>(drawnIndices.size()));
}

void SdlRenderer::beginFrame(Color clear) {
    ++frame_;
    drawCalls_ = 0;
    // Cleared at the frame's first draw, which may make clearing the content area needless.
    clearColour_ = clear;
    clearPending_ = true;
    if (stillLayers_) stillLayers_->beginFrame();
}

SDL_Rect SdlRenderer::contentPixels() const {
    return {static_cast<int>(std::lround(offX_)), static_cast<int>(std::lround(offY_)),
            static_cast<int>(std::lround(content_.width * scale_)),
            static_cast<int>(std::lround(content_.height * scale_))};
}

// Does its work once a frame, at whichever comes first: a draw, a save or the frame's end. Later
// calls return at once because the flag is down.
void SdlRenderer::clearFrame(bool contentCovered) {
    if (!clearPending_) return;
    clearPending_ = false;
    // The content's colour everywhere, then black bars beside or above and below it: one pass over the
    // pixels instead of two. Under an opaque picture over the whole content area, the bars only.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);  // opaque fills need no blending
    if (!contentCovered) {
        SDL_SetRenderDrawColor(renderer_, toByte(clearColour_.r), toByte(clearColour_.g),
                               toByte(clearColour_.b), 255);
        SDL_RenderClear(renderer_);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const SDL_Rect area = contentPixels();
    // The side bars take the full height and the other two just the content's width, so no corner
    // is filled twice. With output 1000x600 and content 800x600 at x = 100, the sides are 100 wide
    // each and the other two have no height and are skipped.
    const SDL_Rect bars[] = {{0, 0, area.x, outH},
                             {area.x + area.w, 0, outW - area.x - area.w, outH},
                             {area.x, 0, area.w, area.y},
                             {area.x, area.y + area.h, area.w, outH - area.y - area.h}};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    // Blending was off for the fills. The clip set next keeps the frame's draws off the bars, so
    // it has to follow them.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, &area);
}

void SdlRenderer::endFrame() {
    // A frame without a single draw is still pending here and gets its clear colour and bars now.
    clearFrame(false);
    if (stillLayers_) stillLayers_->flush();
    if (present) SDL_RenderPresent(renderer_);
}

// Saves what has been drawn so far. SDL does not promise the buffer's contents after presenting,
// so call this before endFrame, or with present turned off.
bool SdlRenderer::savePng(const std::string& path) {
    clearFrame(false);
    if (stillLayers_) stillLayers_->flush();
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

// Draws a region of the content into a texture of its own and writes it as a JPEG. The scale,
// offsets, layers and render target are swapped for the time of the drawing and put back
// afterwards, so the screen's frame can go on.
bool SdlRenderer::renderToJpeg(const std::string& path, Vec2 origin, Size size,
                               const std::function<void()>& draw, int quality) {
    // At least one pixel each way, as a texture cannot be empty: 0.2 units at scale 2 would round
    // to 0.
    int w = std::max(1, static_cast<int>(std::lround(size.w * content_.scale)));
    int h = std::max(1, static_cast<int>(std::lround(size.h * content_.scale)));
    SDL_Texture* target =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) return false;
    clearFrame(false);  // the screen's, before drawing elsewhere
    // Draws held so far belong to the current target and have to reach it before the switch.
    if (stillLayers_) stillLayers_->flush();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, target);
    SDL_RenderSetClipRect(renderer_, nullptr);
    // JPEG has no transparency, so whatever is left undrawn comes out white.
    SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
    SDL_RenderClear(renderer_);
    float s = scale_, ox = offX_, oy = offY_;
    scale_ = content_.scale;
    // Puts the region's origin at pixel 0: with origin 30 and scale 2 the offset is -60, and x =
    // 30 gives 60 - 60 = 0.
    offX_ = -origin.x * scale_;
    offY_ = -origin.y * scale_;
    std::unique_ptr<StillLayers> still = std::move(stillLayers_);  // these draws are not the frame's
    // The screen's clear is already done, so the first triangle here neither clears this texture
    // nor clips it to the screen's content area.
    draw();
    stillLayers_ = std::move(still);
    scale_ = s;
    offX_ = ox;
    offY_ = oy;
    // The pixels are read while the texture is still the target; after the switch back they would
    // come from the previous one.
    SDL_Surface* surf = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = surf && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, surf->pixels,
                                           surf->pitch) == 0;
    SDL_SetRenderTarget(renderer_, previous);
    SDL_DestroyTexture(target);
    if (ok) {
        // Written beside the target and then renamed, so a failed save leaves no half-written
        // picture under the real name.
        std::string tmp = path + ".tmp.jpg";
        ok = IMG_SaveJPG(surf, tmp.c_str(), quality) == 0 && std::rename(tmp.c_str(), path.c_str()) == 0;
        if (!ok) std::remove(tmp.c_str());
    }
    if (surf) SDL_FreeSurface(surf);
    return ok;
}

// Texts are rendered for one scale and pictures chosen for one suffix, so each cache is emptied
// when its own input changes; a mere shift of the offsets keeps both. The comparisons have to come
// before content_ is overwritten.
void SdlRenderer::setContentArea(const ContentArea& content) {
    bool rescaled = content.scale != content_.scale;
    bool otherVariant = content.suffix != content_.suffix;
    if (stillLayers_ && (rescaled || otherVariant)) stillLayers_->forget();
    content_ = content;
    scale_ = content.scale;
    offX_ = content.offsetX;
    offY_ = content.offsetY;
    if (rescaled) texts_.clear();
    if (otherVariant) pictures_.clear();
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info{};
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "none";
    return info.name;
}

void SdlRenderer::trimCaches() {
    if (!textureTrimDue(frame_)) return;
    // A single | on purpose: || would skip trimming the texts whenever a picture was released.
    const bool released = pictures_.trim(frame_) | texts_.trim(frame_);
    // Held draws may refer to a texture that was just released.
    if (released && stillLayers_) stillLayers_->forget();
}

int SdlRenderer::loadedTextureCount() const { return pictures_.loadedCount() + texts_.loadedCount(); }

}  // namespace engine
