/*
 * Builds two faces, keeps both in the group and shows one by switching their visibility. Touches
 * arrive either on the group itself or, when the on face is a text, on a separate transparent
 * area; both routes end in touched. A flip and a setState update state_ first, then the faces,
 * then call the callback, so the callback sees the new state.
 */
#include "controls/toggle.h"

#include <algorithm>

namespace wordlark {

namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
// The touch area of a text toggle, relative to each face: wider than the text, lower than its box.
constexpr float kTouchWidthFactor = 1.25f;
constexpr float kTouchHeightFactor = 0.6f;
constexpr float kTouchDrop = 0.2f;  // of the touch area's own height

}  // namespace

bool ToggleValue::isOn() const {
    // The text comparison is exact, so "False" and "" are on. Absent values and numbers reach the
    // last line, which makes 0 on as well.
    if (const bool* b = std::get_if<bool>(&value_)) return *b;
    if (const std::string* s = std::get_if<std::string>(&value_)) return *s != "false";
    return true;
}

Toggle::Toggle(engine::Renderer& renderer, ToggleParams params) : params_(std::move(params)) {
    engine::Color onColor = params_.textColorOn.value_or(kWhite);
    engine::Color offColor = params_.textColorOff.value_or(onColor);
    onFace_ = makeFace(renderer, params_.on, params_.onWidth, params_.onHeight, params_.onText, onColor);
    offFace_ =
        makeFace(renderer, params_.off, params_.offWidth, params_.offHeight, params_.offText, offColor);
    insertObject(onFace_);
    insertObject(offFace_);
    state_ = params_.state.isOn();
    showFaces();
    // The on face alone decides: a picture on face with a text off face still takes touches
    // through the group.
    if (dynamic_cast<engine::Text*>(onFace_.get()))
        addTextTouchArea();
    else
        onTouch = [this](const engine::TouchEvent& e) { return touched(e); };
}

std::shared_ptr<engine::DisplayObject> Toggle::makeFace(
    engine::Renderer& renderer, const std::string& picture, const std::optional<float>& w,
    const std::optional<float>& h, const std::optional<std::string>& text, engine::Color color) const {
    // A full size wins over a text, so a face given both becomes a picture. With only one of width
    // and height, the text is used if there is one, else the picture without a given size.
    if (w && h) return std::make_shared<engine::Image>(renderer, picture, *w, *h);
    if (text) {
        engine::TextStyle style;
        style.font = params_.font;
        style.size = params_.textSize;
        return std::make_shared<engine::Text>(renderer, *text, style, color);
    }
    return std::make_shared<engine::Image>(renderer, picture);
}

// Adds a rectangle for each face, the hidden one included, so the touch area stays the same in
// both states. A face of 40 by 20 gives a rectangle of 50 by 12, and if that is the tallest the
// area shifts by 2.4.
void Toggle::addTextTouchArea() {
    touchArea_ = std::make_shared<engine::Group>();
    float tallest = 0;
    for (const auto& face : {onFace_, offFace_}) {
        auto r = std::make_shared<engine::RectShape>(face->width * kTouchWidthFactor,
                                                     face->height * kTouchHeightFactor);
        r->x = face->x;
        r->y = face->y;
        r->alpha = 0;
        // The rectangle is fully transparent, so it is marked to take touches regardless.
        r->hitTestable = true;
        tallest = std::max(tallest, r->height);
        touchArea_->insertObject(r);
    }
    touchArea_->y = tallest * kTouchDrop;
    touchArea_->onTouch = [this](const engine::TouchEvent& e) { return touched(e); };
    insertObject(touchArea_);
}

bool Toggle::touched(const engine::TouchEvent& e) {
    if (e.phase != engine::TouchPhase::Began) return false;
    state_ = !state_;
    showFaces();
    if (params_.callback) params_.callback(*this);
    return false;
}

void Toggle::setState(const ToggleValue& value, bool notify) {
    state_ = value.isOn();
    showFaces();
    if (notify && params_.callback) params_.callback(*this);
}

void Toggle::showFaces() {
    onFace_->visible = state_;
    offFace_->visible = !state_;
}

std::shared_ptr<Toggle> newToggle(engine::Renderer& renderer, std::optional<ToggleParams> params) {
    if (!params) throw std::invalid_argument(kToggleNeedsParams);
    return std::make_shared<Toggle>(renderer, std::move(*params));
}

}  // namespace wordlark
