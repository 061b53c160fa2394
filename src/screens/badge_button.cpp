#include "screens/badge_button.h"

#include "app/app.h"
#include "engine/display/shape.h"

namespace wordlark {

namespace {
// Under the disc, so that the button has a picture to be pressed on.
constexpr const char* kBase = "images/bubble.png";
constexpr float kRimWidth = 3;
constexpr float kPictureShare = 0.5f;  // of the badge's size
constexpr float kFanStep = 0.27f;      // of the badge's size, between picture centres
constexpr float kFanDegrees = 14;      // turn of the outer pictures
constexpr float kPressedBrightness = 0.75f;
}  // namespace

std::shared_ptr<engine::ImageButton> newBadgeButton(App& app, engine::Group& parent, const BadgeLook& look,
                                                    float x, float y, std::function<void()> onRelease) {
    auto& eng = app.engine();
    const float size = look.size;
    engine::ImageButton::Options o;
    o.picture = kBase;
    o.width = o.height = size;
    o.onRelease = [onRelease = std::move(onRelease)](engine::ImageButton&) { onRelease(); };
    // Children of the button: what it shows is dimmed while a finger holds it.
    o.onEvent = [](engine::ImageButton& b, const engine::TouchEvent& e) {
        const bool down = e.phase == engine::TouchPhase::Began || e.phase == engine::TouchPhase::Moved;
        const float v = down && b.pressed() ? kPressedBrightness : 1;
        b.forEach([v](engine::DisplayObject& part) { part.tint = {v, v, v, 1}; });
    };
    auto button = std::make_shared<engine::ImageButton>(eng.renderer, eng.input, std::move(o));
    button->x = x;
    button->y = y;
    parent.insertObject(button);
    auto disc = eng.newRect(*button, 0, 0, size, size, size / 2);
    disc->fill = look.disc;
    disc->stroke = {1, 1, 1, 1};
    disc->strokeWidth = kRimWidth;
    const int n = static_cast<int>(look.pictures.size());
    for (int i = 0; i < n; ++i) {
        const float offset = static_cast<float>(i) - static_cast<float>(n - 1) / 2;
        auto p = eng.newImage(*button, look.pictures[static_cast<size_t>(i)], size * kPictureShare,
                              size * kPictureShare, offset * size * kFanStep, 0);
        p->rotation = offset * kFanDegrees;
    }
    return button;
}

}  // namespace wordlark
