#pragma once
#include "engine/display/display_object.h"

namespace engine {

// A one-line TrueType text. Its size is measured from the font; `anchor` places it (centre by default,
// {0, 0.5} for a left edge).
class Text : public DisplayObject {
public:
    Text(Renderer& renderer, std::string text, TextStyle style, Color color = {1, 1, 1, 1});
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextStyle& style() const { return style_; }
    Color color;
    const char* kind() const override { return "text"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;

private:
    void measure();
    Renderer* renderer_;
    std::string text_;
    TextStyle style_;
};

}  // namespace engine
