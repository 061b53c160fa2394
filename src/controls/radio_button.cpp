/*
 * Draws a round button from a ring and a dot; in a group, turning one on turns the others off. A
 * tap goes through handleTouch to setState and on to RadioGroup::select, which calls show on each
 * living member, so the choice is stored only in the buttons' own flags. The group holds weak
 * pointers while each button shares ownership of the group, which avoids an ownership cycle.
 */
#include "controls/radio_button.h"

#include <algorithm>

namespace wordlark {

namespace {

constexpr float kRingWidth = 3;
constexpr float kDotSize = 14;
constexpr engine::Color kRingOff{1.0f, 0.62f, 0.15f, 1};  // warm orange
constexpr engine::Color kRingOn{0.16f, 0.55f, 0.95f, 1};  // bright blue
constexpr engine::Color kDot{0.16f, 0.55f, 0.95f, 1};
constexpr engine::Color kFace{1, 1, 1, 1};

}  // namespace

void RadioGroup::add(const std::shared_ptr<RadioButton>& button) {
    buttons_.erase(
        std::remove_if(buttons_.begin(), buttons_.end(), [](const auto& w) { return w.expired(); }),
        buttons_.end());
    buttons_.push_back(button);
}

// A null button matches no member, so select(nullptr) turns the whole group off.
void RadioGroup::select(RadioButton* button) {
    for (const auto& w : buttons_)
        if (auto b = w.lock()) b->show(b.get() == button);
}

RadioButton* RadioGroup::selected() const {
    for (const auto& w : buttons_)
        if (auto b = w.lock(); b && b->on_) return b.get();
    return nullptr;
}

std::shared_ptr<RadioButton> RadioButton::create(engine::Input& input,
                                                 const std::shared_ptr<RadioGroup>& group,
                                                 const std::string& name, bool initialOn) {
    auto b = std::make_shared<RadioButton>(input, group);
    b->name = name;
    if (group) group->add(b);
    // Must follow add: select shows only buttons already in the list, so a button outside it would
    // stay off.
    b->setState(initialOn);
    return b;
}

RadioButton::RadioButton(engine::Input& input, std::shared_ptr<RadioGroup> group)
    : input_(input), group_(std::move(group)) {
    anchor = {0.5f, 0.5f};
    width = height = kSize;
    ring_ = std::make_shared<engine::RectShape>(kSize, kSize, kSize / 2);
    ring_->fill = kFace;
    ring_->stroke = kRingOff;
    ring_->strokeWidth = kRingWidth;
    insertObject(ring_);
    dot_ = std::make_shared<engine::RectShape>(kDotSize, kDotSize, kDotSize / 2);
    dot_->fill = kDot;
    dot_->visible = false;
    insertObject(dot_);
    ring_->onTouch = [this](const engine::TouchEvent& e) { return handleTouch(e); };
}

void RadioButton::setState(bool on) {
    if (on && group_)
        group_->select(this);
    else
        show(on);
}

void RadioButton::show(bool on) {
    on_ = on;
    dot_->visible = on;
    ring_->stroke = on ? kRingOn : kRingOff;
}

bool RadioButton::covers(float px, float py) const {
    engine::Affine inv;
    // A transform without an inverse, such as a zero scale, covers no point.
    if (!ring_->worldTransform().invert(inv)) return false;
    return ring_->containsLocal(inv.apply({px, py}));
}

bool RadioButton::handleTouch(const engine::TouchEvent& e) {
    switch (e.phase) {
        case engine::TouchPhase::Began:
            pressed_ = true;
            input_.setFocus(ring_.get(), e.id);
            break;
        case engine::TouchPhase::Moved:
            break;
        case engine::TouchPhase::Ended:
        case engine::TouchPhase::Cancelled: {
            // Only a lift over the ring counts; a cancelled touch or one that slid off leaves the
            // state alone.
            bool act = pressed_ && e.phase == engine::TouchPhase::Ended && covers(e.x, e.y);
            pressed_ = false;
            input_.setFocus(nullptr, e.id);
            // Tapping a button that is already on changes nothing. onPress runs after setState, so
            // it sees the group already updated.
            if (act && !on_) {
                setState(true);
                if (onPress) onPress(*this);
            }
            break;
        }
    }
    return true;
}

}  // namespace wordlark
