#pragma once
// A round badge button in the style of the app's round buttons: a coloured disc with a white rim, and a
// few word pictures fanned on it like stickers. The menu's sticker book and the hub's review round use it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/widgets/image_button.h"

namespace wordlark {

class App;

struct BadgeLook {
    engine::Color disc;
    std::vector<std::string> pictures;  // fanned from left to right
    float size = 60;
};

// The badge at (x, y) in `parent`, calling `onRelease` when released on it; it dims while pressed.
std::shared_ptr<engine::ImageButton> newBadgeButton(App& app, engine::Group& parent, const BadgeLook& look,
                                                    float x, float y, std::function<void()> onRelease);

}  // namespace wordlark
