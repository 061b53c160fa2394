// Texts in a bitmap font: one child per character, laid out along lines, and their wobble.
#include <algorithm>
#include <vector>

#include "engine/engine.h"
#include "engine/text/bitmap_font.h"
#include "engine/text/glyph_sprite.h"
#include "engine/text/utf8.h"

namespace engine {

// Works in two passes, because a line can be centred only once its width is known. The first
// places glyphs from a pen starting at 0 on each line; the second shifts them by their line's left
// and top and inserts them.
BitmapText::BitmapText(Renderer& renderer, const BitmapFont& font, const std::string& text, float charSpacing,
                       bool centred)
    : text_(text) {
    struct Line {
        std::vector<std::shared_ptr<GlyphSprite>> glyphs;
        float width = 0;
    };
    std::vector<Line> lines(1);
    float pen = 0;
    bool first = true;
    for (char32_t c : decodeUtf8(text)) {
        Line& line = lines.back();
        if (c == U'\n') {
            lines.emplace_back();
            pen = 0;
            first = true;
            continue;
        }
        // Spacing goes between characters only: three advances of 10 with a spacing of 2 make 34.
        // A character without a glyph takes its share too.
        if (!first) pen += charSpacing;
        first = false;
        const BitmapGlyph* g = font.glyph(c);
        if (!g) {
            pen += static_cast<float>(font.registration);
        } else {
            auto sprite = std::make_shared<GlyphSprite>(renderer, font.picture, *g, c);
            // Home is the glyph's centre: pen 10, xoffset 1 and w 8 give x 15.
            sprite->home = {pen + g->xoffset + g->w / 2, g->yoffset + g->h / 2};
            line.glyphs.push_back(sprite);
            pen += g->xadvance;
        }
        line.width = pen;
    }
    const float lineHeight = font.lineHeight;
    // Two lines of height 20 start at -20 and 0, so the block is centred on the position.
    const float top = -lineHeight * static_cast<float>(lines.size()) / 2;
    float widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float left = centred ? -lines[i].width / 2 : 0.0f;
        const float lineTop = top + lineHeight * static_cast<float>(i);
        widest = std::max(widest, lines[i].width);
        for (auto& s : lines[i].glyphs) {
            s->home.x += left;
            s->home.y += lineTop;
            s->x = s->home.x;
            s->y = s->home.y;
            insertObject(s);
        }
    }
    size_ = {widest, lineHeight * static_cast<float>(lines.size())};
    width = size_.w;
    height = size_.h;
}

// Each pose is computed from `home`, not from the last pose, so nothing accumulates and times may
// come in any order. Only glyph sprites advance the index; a space adds no step to the wave.
void BitmapText::poseAt(const Wobble& wobble, double tMs) {
    size_t index = 0;
    for (const auto& child : children()) {
        auto* s = dynamic_cast<GlyphSprite*>(child.get());
        if (!s) continue;
        const WobblePose p = wobblePose(wobble, tMs, index++);
        s->x = s->home.x + p.dx;
        s->y = s->home.y + p.dy;
        s->rotation = p.rotation;
        s->xScale = p.xScale;
        s->yScale = p.yScale;
    }
}

void BitmapText::startWobble(Scheduler& clock, Wobble wobble, std::function<void()> onEnd, Owner owner) {
    // The callbacks hold the text weakly, so a running wobble does not keep it alive. The text
    // must already be owned by a shared_ptr here, or the pointer is empty. The clock is captured
    // by reference and has to outlive both callbacks.
    std::weak_ptr<DisplayObject> self = weak_from_this();
    const double start = clock.now();
    poseAt(wobble, 0);
    // The id is known only after `onFrame` returns, yet the callback needs it to cancel itself, so
    // both callbacks share it through the pointer.
    auto motion = std::make_shared<TimerId>();
    *motion = clock.onFrame(
        [self, wobble, start, motion, &clock](double now, double) {
            auto text = std::static_pointer_cast<BitmapText>(self.lock());
            if (!text || text->isRemoved()) return clock.cancel(*motion);
            text->poseAt(wobble, now - start);
        },
        owner);
    clock.after(
        wobble.durationMs,
        [self, motion, onEnd, &clock] {
            // The motion stops before the text is removed. `onEnd` runs even when the text has
            // already gone by other means.
            clock.cancel(*motion);
            if (auto text = self.lock()) text->removeSelf();
            if (onEnd) onEnd();
        },
        owner);
}

std::shared_ptr<BitmapText> newBitmapText(Engine& engine, Group& parent, const std::string& font,
                                          const std::string& text, float x, float y, float charSpacing) {
    const BitmapFont* f = engine.fonts.find(font);
    if (!f) return nullptr;
    auto t = std::make_shared<BitmapText>(engine.renderer, *f, text, charSpacing, true);
    t->x = x;
    t->y = y;
    parent.insertObject(t);
    return t;
}

}  // namespace engine
