#pragma once
// One character of a bitmap text: a rectangle of the font's glyph picture, drawn centred on its position.
// It remembers its place in the text so that a wobble can move it around that place.
#include <string>

#include "engine/display/display_object.h"
#include "engine/ports/renderer.h"
#include "engine/text/bitmap_font.h"

namespace engine {

class GlyphSprite : public DisplayObject {
public:
    GlyphSprite(Renderer& renderer, std::string picture, const BitmapGlyph& glyph, char32_t character);
    char32_t character() const { return character_; }
    const std::string& picture() const { return picture_; }
    Vec2 home;  // its place in the text
    const char* kind() const override { return "glyph"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;

private:
    Renderer* renderer_;
    std::string picture_;
    BitmapGlyph glyph_;
    char32_t character_;
};

}  // namespace engine
