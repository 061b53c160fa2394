#pragma once
// Bitmap fonts: a glyph picture and its layout data, registered under a name, with per-glyph vertical
// offsets; and texts drawn with them, with character spacing and a per-character wobble that removes the
// text when it ends.
//
// Layout data (JSON, in the pixels of the plain-size picture; the "@2x"/"@4x" pictures are the same layout
// scaled):
//   {"picture": "images/x.png", "size": S, "lineHeight": L, "base": B,
//    "glyphs": [{"ch": "0", "x": .., "y": .., "w": .., "h": .., "xoffset": .., "yoffset": .., "xadvance":
//    ..}, ...]}
// One layout pixel is drawn as one content unit. The registration value is the advance of a space (in layout
// pixels): the glyph pictures hold no space, so a space, and a character the font lacks, moves the pen by it.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/display/group.h"
#include "engine/time/scheduler.h"

namespace engine {

class Engine;
class Renderer;

struct BitmapGlyph {
    float x = 0, y = 0, w = 0, h = 0;  // rectangle in the picture (plain-size pixels)
    float xoffset = 0, yoffset = 0, xadvance = 0;
};

struct BitmapFont {
    std::string name;
    std::string picture;
    float size = 0, lineHeight = 0, base = 0;
    std::map<char32_t, BitmapGlyph> glyphs;
    int registration = 0;  // advance of a space, layout pixels

    // The glyph of `c`, else of the other case of a Latin letter; nullptr when there is neither.
    const BitmapGlyph* glyph(char32_t c) const;
};

class BitmapFonts {
public:
    // Reads the layout data (JSON, see above; `layoutJson` is the file's text) and applies the vertical
    // offsets (pixels, positive down). `picture` overrides the layout's own picture when not empty. False,
    // with `error`, when the data cannot be read; nothing is registered then.
    bool registerFont(const std::string& name, const std::string& layoutJson, const std::string& picture,
                      const std::map<char32_t, float>& verticalOffsets, int registration,
                      std::string* error = nullptr);
    // Registers a font as it is (a stand-in for one whose data is missing, for example).
    void add(BitmapFont font);
    const BitmapFont* find(const std::string& name) const;

private:
    std::map<std::string, BitmapFont> fonts_;
};

// Per-character wobble. Each character swings on its own centre around its place in the text, one full
// swing every `frequency` ms, a quarter swing behind the character on its left, so a wave runs along the
// text. Within one swing a character
//   - tilts up to `rotation` degrees either way,
//   - sways up to `x` units left and right,
//   - hops up to `y` units above its place, twice (it lands at the far left and far right of its sway),
//   - squashes as it lands (x scale up to 1 + `xScale`, y scale down to 1 - `yScale`) and stretches at the
//     top of each hop (x scale down to 1 - `xScale`, y scale up to 1 + `yScale`).
// After `durationMs` the text removes itself.
struct Wobble {
    float rotation = 15;  // degrees either side
    float xScale = 0.5f;  // scale range either side of 1
    float yScale = 0.5f;
    float x = 8;            // units either side
    float y = 16;           // units of the hop
    float frequency = 300;  // ms per full swing
    double durationMs = 1000;
};

// Where a character stands `tMs` into its wobble: offsets from its place, rotation and scales.
struct WobblePose {
    float dx = 0, dy = 0, rotation = 0, xScale = 1, yScale = 1;
};
WobblePose wobblePose(const Wobble& wobble, double tMs, size_t characterIndex);

class BitmapText : public Group {
public:
    // One child per drawn character. `centred`: every line is centred on the text's position; otherwise
    // lines start at it. Lines (split at '\n') are centred vertically on the position either way.
    BitmapText(Renderer& renderer, const BitmapFont& font, const std::string& text, float charSpacing = 0,
               bool centred = true);
    const std::string& text() const { return text_; }
    // Size of the laid-out text (widest line x number of lines times the line height).
    Size textSize() const { return size_; }
    // Starts the wobble; when it ends the text removes itself (and `onEnd` runs). The per-frame motion and
    // the end are scheduled under `owner`.
    void startWobble(Scheduler& clock, Wobble wobble, std::function<void()> onEnd = {},
                     Owner owner = nullptr);
    // Puts every character where the wobble has it `tMs` after its start.
    void poseAt(const Wobble& wobble, double tMs);
    const char* kind() const override { return "bitmaptext"; }

private:
    std::string text_;
    Size size_;
};

// Creates a bitmap text of a registered font in `parent`, centred on (x, y); nullptr for an unknown font.
std::shared_ptr<BitmapText> newBitmapText(Engine& engine, Group& parent, const std::string& font,
                                          const std::string& text, float x, float y, float charSpacing = 0);

}  // namespace engine
