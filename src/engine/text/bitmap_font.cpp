// Placeholder bodies until the bitmap-font library lands.
#include "engine/text/bitmap_font.h"

#include "engine/engine.h"

namespace engine {

bool BitmapFonts::registerFont(const std::string& name, const std::string&, const std::string& picture,
                               const std::map<char32_t, float>&, int registration, std::string*) {
    BitmapFont f;
    f.name = name;
    f.picture = picture;
    f.registration = registration;
    fonts_[name] = f;
    return true;
}

const BitmapFont* BitmapFonts::find(const std::string& name) const {
    auto it = fonts_.find(name);
    return it == fonts_.end() ? nullptr : &it->second;
}

BitmapText::BitmapText(Renderer&, const BitmapFont&, const std::string& text, float, bool) : text_(text) {}

void BitmapText::startWobble(Scheduler& clock, Wobble w, std::function<void()> onEnd, Owner owner) {
    std::weak_ptr<DisplayObject> self = weak_from_this();
    clock.after(w.durationMs, [self, onEnd] {
        if (auto s = self.lock()) s->removeSelf();
        if (onEnd) onEnd();
    }, owner);
}

std::shared_ptr<BitmapText> newBitmapText(Engine& engine, Group& parent, const std::string& font, const std::string& text,
                                          float x, float y, float charSpacing) {
    const BitmapFont* f = engine.fonts.find(font);
    if (!f) return nullptr;
    auto t = std::make_shared<BitmapText>(engine.renderer, *f, text, charSpacing, true);
    t->x = x;
    t->y = y;
    parent.insertObject(t);
    return t;
}

}  // namespace engine
