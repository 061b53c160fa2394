/*
 * Swaps two stacked pictures as a touch goes down, moves and ends, and calls the owner's callbacks
 * on the way. The constructor routes touches to handle(), which takes the input focus at the start
 * so that later phases come here, and gives it back at the end.
 */
#include "engine/widgets/image_button.h"

namespace engine {

ImageButton::ImageButton(Renderer& renderer, Input& input, Options options)
    : input_(input), options_(std::move(options)) {
    anchor = {0.5f, 0.5f};
    normal_ = std::make_shared<Image>(renderer, options_.picture, options_.width, options_.height);
    insertObject(normal_);
    if (!options_.pressedPicture.empty() && options_.pressedPicture != options_.picture) {
        over_ = std::make_shared<Image>(renderer, options_.pressedPicture, normal_->width, normal_->height);
        over_->visible = false;
        insertObject(over_);
    }
    width = normal_->width;
    height = normal_->height;
    onTouch = [this](const TouchEvent& e) { return handle(e); };
}

bool ImageButton::covers(float px, float py) const {
    Affine inv;
    // A transform that cannot be inverted, such as a scale of zero, covers no point.
    if (!worldTransform().invert(inv)) return false;
    Vec2 p = inv.apply({px, py});
    return normal_->containsLocal(p);
}

void ImageButton::setPressedLook(bool on) {
    if (!over_) return;
    over_->visible = on;
    normal_->visible = !on;
}

bool ImageButton::handle(const TouchEvent& e) {
    // Holds the button alive to the end of this method, since a callback may drop the last other
    // reference. The button must therefore be owned by a shared_ptr.
    auto self = std::static_pointer_cast<ImageButton>(shared_from_this());
    if (options_.onEvent) options_.onEvent(*this, e);
    switch (e.phase) {
        case TouchPhase::Began:
            pressed_ = true;
            input_.setFocus(this, e.id);
            setPressedLook(true);
            if (options_.onPress) options_.onPress(*this);
            break;
        case TouchPhase::Moved:
            // A touch that began elsewhere passes over the button untouched.
            if (!pressed_) return false;
            setPressedLook(covers(e.x, e.y));
            break;
        case TouchPhase::Ended:
        case TouchPhase::Cancelled: {
            if (!pressed_) return false;
            bool act = e.phase == TouchPhase::Ended && covers(e.x, e.y);
            // State, look and focus are reset before onRelease, so that callback finds the button
            // at rest and may remove it or move the focus.
            pressed_ = false;
            setPressedLook(false);
            input_.setFocus(nullptr, e.id);
            if (act && options_.onRelease) options_.onRelease(*this);
            break;
        }
    }
    return true;
}

}  // namespace engine
