/*
 * Draws one glyph as a single textured quad. The picture is looked up by name on each draw, so no
 * texture pointer is kept between frames, and nothing is drawn while it is missing.
 */
#include "engine/text/glyph_sprite.h"

namespace engine {

GlyphSprite::GlyphSprite(Renderer& renderer, std::string picture, const BitmapGlyph& glyph,
                         char32_t character)
    : renderer_(&renderer), picture_(std::move(picture)), glyph_(glyph), character_(character) {
    width = glyph.w;
    height = glyph.h;
}

void GlyphSprite::drawSelf(DrawContext& ctx, const Affine& m, float a) {
    const Texture* tex = renderer_->picture(picture_);
    if (!tex || tex->size.w <= 0 || tex->size.h <= 0) return;
    // The layout is in plain-size pixels, whichever variant was loaded.
    const float u0 = glyph_.x / tex->size.w, v0 = glyph_.y / tex->size.h;
    // In a picture 128 wide, a glyph at x 32 and 16 wide spans u 0.25 to 0.375.
    const float u1 = (glyph_.x + glyph_.w) / tex->size.w, v1 = (glyph_.y + glyph_.h) / tex->size.h;
    ctx.quad(tex, m, -anchor.x * width, -anchor.y * height, width, height,
             {tint.r, tint.g, tint.b, tint.a * a}, blend, u0, v0, u1, v1);
}

}  // namespace engine
