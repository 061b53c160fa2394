/*
 * Turns pictures, text and rectangles into geometry for the draw context. Each shape works in
 * local units, offset by its anchor, and the combined transform places the result. Pictures and
 * text ask the renderer for their texture at every draw and draw nothing when there is none, while
 * rectangles are built from untextured triangles.
 */
#include <cmath>

#include "engine/display/image.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"

namespace engine {

Image::Image(Renderer& renderer, std::string picture, float w, float h)
    : renderer_(&renderer), picture_(std::move(picture)) {
    // Both sizes must be positive to count: 100 x 0 falls back to the picture's natural width and
    // height.
    if (w > 0 && h > 0) {
        width = w;
        height = h;
    } else {
        Size s = renderer_->pictureSize(picture_);
        width = s.w;
        height = s.h;
    }
}

// The size stays as it was, so the new picture is stretched to the old box.
void Image::setPicture(std::string picture) { picture_ = std::move(picture); }

void Image::drawSelf(DrawContext& ctx, const Affine& m, float a) {
    const Texture* tex = renderer_->picture(picture_);
    if (!tex) return;
    ctx.quad(tex, m, -anchor.x * width, -anchor.y * height, width, height,
             {tint.r, tint.g, tint.b, tint.a * a}, blend);
}

Text::Text(Renderer& renderer, std::string text, TextStyle style, Color c)
    : color(c), renderer_(&renderer), text_(std::move(text)), style_(std::move(style)) {
    // Runs in the body because it needs the renderer, style and string already set.
    measure();
}

void Text::setText(std::string text) {
    // An unchanged string skips the measuring, so setting the same text repeatedly is cheap.
    if (text == text_) return;
    text_ = std::move(text);
    measure();
}

void Text::measure() {
    Size s = renderer_->measureText(style_, text_);
    width = s.w;
    height = s.h;
}

void Text::drawSelf(DrawContext& ctx, const Affine& m, float a) {
    const Texture* tex = renderer_->text(style_, text_);
    if (!tex) return;
    Color c{color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * a};
    ctx.quad(tex, m, -anchor.x * width, -anchor.y * height, width, height, c, blend);
    // Parts with colours of their own go on top in white, which leaves those colours untinted;
    // they share only the text's opacity.
    if (tex->ownColours)
        ctx.quad(tex->ownColours, m, -anchor.x * width, -anchor.y * height, width, height, {1, 1, 1, c.a},
                 blend);
}

namespace {

// Outline of a rounded rectangle (local, top-left at x0,y0) as a polygon.
std::vector<Vec2> roundedOutline(float x0, float y0, float w, float h, float r) {
    std::vector<Vec2> pts;
    // The radius is held between 0 and half the shorter side: 30 on a 100 x 40 box becomes 20, so
    // opposite corners cannot overlap.
    r = std::max(0.0f, std::min(r, std::min(w, h) / 2));
    if (r <= 0) return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
    // Six segments give seven points a corner, 28 in all, against four for a square outline.
    const int seg = 6;
    // Corners run clockwise from the top right. As y grows downwards, -90 degrees points up, so
    // each arc starts where the previous edge ends.
    struct Corner {
        float cx, cy, start;
    } corners[4] = {{x0 + w - r, y0 + r, -90},
                    {x0 + w - r, y0 + h - r, 0},
                    {x0 + r, y0 + h - r, 90},
                    {x0 + r, y0 + r, 180}};
    for (const auto& c : corners)
        for (int i = 0; i <= seg; ++i) {
            // Steps of 15 degrees; both ends are included so that the straight edges join the arcs
            // exactly.
            float ang = degToRad(c.start + 90.0f * i / seg);
            pts.push_back({c.cx + r * std::cos(ang), c.cy + r * std::sin(ang)});
        }
    return pts;
}

}  // namespace

void RectShape::drawSelf(DrawContext& ctx, const Affine& m, float a) {
    float x0 = -anchor.x * width, y0 = -anchor.y * height;
    if (fill.a > 0) {
        auto pts = roundedOutline(x0, y0, width, height, cornerRadius);
        std::vector<Vertex> v;
        std::vector<int> idx;
        Vec2 c = m.apply({x0 + width / 2, y0 + height / 2});
        Color f{fill.r * tint.r, fill.g * tint.g, fill.b * tint.b, fill.a * a};
        // The centre is vertex 0 and the outline follows from 1, a fan that fills the shape
        // because it is convex.
        v.push_back({c.x, c.y, 0, 0, f.r, f.g, f.b, f.a});
        for (auto p : pts) {
            Vec2 q = m.apply(p);
            v.push_back({q.x, q.y, 0, 0, f.r, f.g, f.b, f.a});
        }
        int n = static_cast<int>(pts.size());
        for (int i = 0; i < n; ++i) {
            idx.push_back(0);
            idx.push_back(1 + i);
            // The remainder closes the fan: with 28 points, the last triangle uses vertices 28 and
            // 1.
            idx.push_back(1 + (i + 1) % n);
        }
        ctx.triangles(nullptr, blend, v, idx);
    }
    if (strokeWidth > 0 && stroke.a > 0) {
        // The stroke straddles the edge, half outside and half inside. Width 4 on a corner radius
        // of 10 gives rings of radius 12 and 8, which keeps the band even round the corner.
        float hw = strokeWidth / 2;
        auto outer =
            roundedOutline(x0 - hw, y0 - hw, width + strokeWidth, height + strokeWidth, cornerRadius + hw);
        auto inner = roundedOutline(x0 + hw, y0 + hw, width - strokeWidth, height - strokeWidth,
                                    std::max(0.0f, cornerRadius - hw));
        // The rings are joined point by point, so their counts must match. A radius of 2 with a
        // half-width of 3 gives 28 points outside but 4 inside.
        if (outer.size() != inner.size()) {
            // Square corners on one side only: fall back to square rings.
            outer = roundedOutline(x0 - hw, y0 - hw, width + strokeWidth, height + strokeWidth, 0);
            inner = roundedOutline(x0 + hw, y0 + hw, width - strokeWidth, height - strokeWidth, 0);
        }
        Color s{stroke.r * tint.r, stroke.g * tint.g, stroke.b * tint.b, stroke.a * a};
        std::vector<Vertex> v;
        std::vector<int> idx;
        int n = static_cast<int>(outer.size());
        for (int i = 0; i < n; ++i) {
            Vec2 o = m.apply(outer[i]), in = m.apply(inner[i]);
            // Outer and inner points alternate, so point i of the outline has its outer vertex at
            // 2i and its inner one at 2i + 1.
            v.push_back({o.x, o.y, 0, 0, s.r, s.g, s.b, s.a});
            v.push_back({in.x, in.y, 0, 0, s.r, s.g, s.b, s.a});
        }
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * j, i1 = 2 * j + 1;
            // Two triangles fill each stretch of the band between neighbouring points, and the
            // last stretch wraps round to point 0.
            for (int k : {o0, o1, i1, o0, i1, i0}) idx.push_back(k);
        }
        ctx.triangles(nullptr, blend, v, idx);
    }
}

}  // namespace engine
