#pragma once
// Bitmap fonts: a glyph picture and its layout data, registered under a name, with per-glyph vertical
// offsets; and texts drawn with them, with character spacing and a per-character wobble that removes the
// text when it ends.
#include <map>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/time/scheduler.h"

namespace engine {

class Engine;

struct BitmapGlyph {
    float x = 0, y = 0, w = 0, h = 0;  // rectangle in the picture (plain-size pixels)
    float xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BitmapFont {
    std::string name;
    std::string picture;
    float size = 0, lineHeight = 0, base = 0;
    std::map<char32_t, BitmapGlyph> glyphs;
    int registration = 0;
};

class BitmapFonts {
public:
    // Reads the layout data (JSON, see the resource folder's font file) and applies the vertical offsets
    // (pixels, positive down). False, with `error`, when the data cannot be read.
    bool registerFont(const std::string& name, const std::string& layoutJson, const std::string& picture,
                      const std::map<char32_t, float>& verticalOffsets, int registration, std::string* error = nullptr);
    const BitmapFont* find(const std::string& name) const;

private:
    std::map<std::string, BitmapFont> fonts_;
};

// Per-character wobble: each character swings and breathes around its place.
struct Wobble {
    float rotation = 15;   // degrees, the swing either side
    float xScale = 0.5f;   // scale range either side of 1
    float yScale = 0.5f;
    float x = 8;           // units either side
    float y = 16;
    float frequency = 300; // ms per swing period base (see bitmap_text.cpp)
    double durationMs = 1000;
};

class BitmapText : public Group {
public:
    BitmapText(Renderer& renderer, const BitmapFont& font, const std::string& text, float charSpacing = 0, bool centred = true);
    const std::string& text() const { return text_; }
    // Starts the wobble; when it ends the text removes itself (and `onEnd` runs).
    void startWobble(Scheduler& clock, Wobble wobble, std::function<void()> onEnd = {}, Owner owner = nullptr);
    const char* kind() const override { return "bitmaptext"; }

private:
    std::string text_;
};

// Creates a bitmap text of a registered font in `parent`, centred on (x, y); nullptr for an unknown font.
std::shared_ptr<BitmapText> newBitmapText(Engine& engine, Group& parent, const std::string& font, const std::string& text,
                                          float x, float y, float charSpacing = 0);

}  // namespace engine
