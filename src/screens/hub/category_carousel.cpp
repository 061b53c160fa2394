/*
 * Lays out three pictures in a row and moves them as one under a finger. Every picture's handler
 * leads to onTouchLeftRight: the press records the finger's offset from each picture, moves place
 * the row by those offsets, and the release glides it into place and may report a tap. Focus ties
 * moves and release to the pressed picture.
 */
#include "screens/hub/category_carousel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace wordlark {

void CategoryCarousel::build(engine::Group& parent) {
    for (int i = 0; i < kCount; ++i) {
        const int id = i + 1;
        auto picture = eng_.newImage(parent, "menu_images/" + std::to_string(id) + ".png", kWidth, kHeight,
                                     kSpacing * static_cast<float>(id), kY);
        picture->number = id;
        engine::Image* raw = picture.get();
        // The picture owns its handler, so the raw pointer never outlives it.
        picture->onTouch = [this, raw](const engine::TouchEvent& e) { return onTouchLeftRight(*raw, e); };
        pictures_[static_cast<size_t>(i)] = std::move(picture);
    }
}

bool CategoryCarousel::inWindow(const engine::Image& picture) {
    return picture.x > kWindowLeft && picture.x < kWindowRight;
}

void CategoryCarousel::applyWindow() {
    for (auto& p : pictures_) p->alpha = inWindow(*p) ? 1.0f : kFaintAlpha;
}

bool CategoryCarousel::onTouchLeftRight(engine::Image& picture, const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            // A new touch stops a glide still running, so the finger and the glide never pull apart.
            for (auto& p : pictures_) eng_.tweens.cancelObject(p.get());
            // With pictures at 140, 280 and 420 and a press at 150, the offsets are 10, -130 and
            // -270; a move to 170 puts them at 160, 300 and 440.
            for (size_t i = 0; i < pictures_.size(); ++i) offsets_[i] = e.x - pictures_[i]->x;
            travel_ = 0;
            eng_.input.setFocus(&picture, e.id);
            break;
        case engine::TouchPhase::Moved:
            if (eng_.input.focus(e.id) != &picture) break;
            // The farthest reach counts, not the end point, so a finger that goes 30 out and comes
            // back is still a drag.
            travel_ = std::max(travel_, std::max(std::fabs(e.x - e.xStart), std::fabs(e.y - e.yStart)));
            for (size_t i = 0; i < pictures_.size(); ++i) pictures_[i]->x = e.x - offsets_[i];
            applyWindow();
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            if (eng_.input.focus(e.id) != &picture) break;
            eng_.input.setFocus(nullptr, e.id);
            travel_ = std::max(travel_, std::max(std::fabs(e.x - e.xStart), std::fabs(e.y - e.yStart)));
            applyWindow();
            // Two pictures can be inside at once, and the later one wins: from 60, 200 and 340 the
            // distance is 40, and the row glides to 20, 160 and 300.
            for (auto& p : pictures_)
                if (inWindow(*p)) snapDistance_ = p->x - kSnapX;
            for (auto& p : pictures_)
                eng_.tweens.to(p, engine::TweenTarget{.x = p->x - snapDistance_}, kGlideMs,
                               engine::Easing::Linear, {}, owner_);
            // A cancelled touch still snaps the row but never counts as a tap.
            if (e.phase == engine::TouchPhase::Cancelled) break;
            bool onPicture = false;
            engine::Affine inv;
            if (picture.worldTransform().invert(inv))
                onPicture = picture.containsLocal(inv.apply({e.x, e.y}));
            if (onPicture && travel_ <= kTapSlop && onTap) onTap(picture.number);
            break;
        }
    }
    return true;
}

}  // namespace wordlark
