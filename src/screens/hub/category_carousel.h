#pragma once
// The quiz hub's three category pictures: dragged sideways together, drawn fully opaque inside the window
// 40 < x < 240 and faint outside it, and snapped on release so that the last picture (in id order) inside
// the window glides to x 160. A tap on a picture asks for that category's quiz.
#include <array>
#include <functional>
#include <memory>

#include "engine/engine.h"

namespace wordlark {

class CategoryCarousel {
public:
    static constexpr int kCount = 3;
    static constexpr float kSpacing = 140;  // picture i stands at x = 140 i
    static constexpr float kY = 380;
    static constexpr float kWidth = 110, kHeight = 144;
    static constexpr float kWindowLeft = 40, kWindowRight = 240;
    static constexpr float kSnapX = 160;
    static constexpr double kGlideMs = 200;
    static constexpr float kFaintAlpha = 0.3f;
    // A touch that travels farther than this from where it went down is a drag, not a tap.
    static constexpr float kTapSlop = 10;

    CategoryCarousel(engine::Engine& eng, engine::Owner owner) : eng_(eng), owner_(owner) {}

    // Draws the three pictures "menu_images/<id>.png" into `parent`.
    void build(engine::Group& parent);
    // Called with the picture's id (1 to 3) when a picture is tapped.
    std::function<void(int id)> onTap;

    const std::array<std::shared_ptr<engine::Image>, kCount>& pictures() const { return pictures_; }
    float snapDistance() const { return snapDistance_; }

private:
    bool onTouchLeftRight(engine::Image& picture, const engine::TouchEvent& e);
    static bool inWindow(const engine::Image& picture);
    void applyWindow();

    engine::Engine& eng_;
    engine::Owner owner_;
    std::array<std::shared_ptr<engine::Image>, kCount> pictures_;
    std::array<float, kCount> offsets_{};
    float snapDistance_ = 0;  // kept from release to release
    float travel_ = 0;        // farthest distance from the press point during this touch
};

}  // namespace wordlark
