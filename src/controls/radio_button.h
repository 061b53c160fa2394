#pragma once
// Radio buttons drawn by the app: a round white button with a bright ring that shows a coloured dot when
// on. Buttons that share a RadioGroup are one group: turning one on turns the others off. A button acts
// when a touch that began on it is released on it; an on button stays on when tapped again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.h"
#include "engine/display/shape.h"
#include "engine/input/input.h"

namespace wordlark {

class RadioButton;

class RadioGroup {
public:
    void add(const std::shared_ptr<RadioButton>& button);
    // Turns `button` on and every other button of the group off (no events).
    void select(RadioButton* button);
    RadioButton* selected() const;

private:
    std::vector<std::weak_ptr<RadioButton>> buttons_;
};

class RadioButton : public engine::Group {
public:
    static constexpr float kSize = 26;  // diameter in content units

    // Centred on its position; `name` tags it ("RadioButton1").
    static std::shared_ptr<RadioButton> create(engine::Input& input, const std::shared_ptr<RadioGroup>& group,
                                               const std::string& name, bool initialOn);
    RadioButton(engine::Input& input, std::shared_ptr<RadioGroup> group);

    bool isOn() const { return on_; }
    // Sets the state without an event; turning on turns the rest of the group off.
    void setState(bool on);
    // Called when a tap turns this button on.
    std::function<void(RadioButton&)> onPress;

    const char* kind() const override { return "radio"; }

private:
    friend class RadioGroup;
    bool handleTouch(const engine::TouchEvent& e);
    void show(bool on);
    bool covers(float x, float y) const;

    engine::Input& input_;
    std::shared_ptr<RadioGroup> group_;
    std::shared_ptr<engine::RectShape> ring_, dot_;
    bool on_ = false;
    bool pressed_ = false;
};

}  // namespace wordlark
