#pragma once
// A two-state control: a group showing one of two faces, on or off, that flips when a touch begins on it
// and reports each flip to its owner. Faces are pictures or texts; the state can also be set from code.
//
// Touches: only the beginning of a touch counts, so the control flips once per touch, as soon as the
// finger comes down. The touch is never consumed: it goes on to whatever lies beneath the toggle.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/display/shape.h"
#include "engine/display/text.h"

namespace wordlark {

// The loose value a toggle's state is given as: absent, a boolean, a number or a text. Only the boolean
// false and the text "false" mean off; everything else, absence included, means on.
class ToggleValue {
public:
    ToggleValue() = default;
    ToggleValue(bool b) : value_(b) {}
    ToggleValue(int n) : value_(static_cast<double>(n)) {}
    ToggleValue(double n) : value_(n) {}
    ToggleValue(const char* s) : value_(std::string(s ? s : "")) {}
    ToggleValue(std::string s) : value_(std::move(s)) {}

    bool isOn() const;
    bool absent() const { return std::holds_alternative<std::monostate>(value_); }

private:
    std::variant<std::monostate, bool, double, std::string> value_;
};

class Toggle;

// Everything a toggle is built from; every field may be left unset.
struct ToggleParams {
    ToggleValue state;
    std::string on, off;  // pictures of the two faces
    std::optional<float> onWidth, onHeight, offWidth, offHeight;
    std::optional<std::string> onText, offText;
    std::string font = "system";
    float textSize = 14;
    std::optional<engine::Color> textColorOn;   // white when unset
    std::optional<engine::Color> textColorOff;  // the on colour when unset
    std::function<void(Toggle&)> callback;      // after each change of state
};

class Toggle : public engine::Group {
public:
    // Use newToggle(); public only for std::make_shared.
    Toggle(engine::Renderer& renderer, ToggleParams params);

    bool state() const { return state_; }
    // Sets the state from code (parsed like the `state` parameter) and shows the matching face. With
    // `notify`, calls the callback (when there is one) whether or not the state changed.
    void setState(const ToggleValue& value, bool notify = false);

    engine::DisplayObject& onFace() const { return *onFace_; }
    engine::DisplayObject& offFace() const { return *offFace_; }
    // The two transparent rectangles that take the touches of a toggle whose on face is a text; null for a
    // picture toggle, whose touch area is its visible face.
    engine::Group* touchArea() const { return touchArea_.get(); }
    const char* kind() const override { return "toggle"; }

private:
    std::shared_ptr<engine::DisplayObject> makeFace(engine::Renderer& renderer, const std::string& picture,
                                                    const std::optional<float>& w,
                                                    const std::optional<float>& h,
                                                    const std::optional<std::string>& text,
                                                    engine::Color color) const;
    void addTextTouchArea();
    bool touched(const engine::TouchEvent& e);
    void showFaces();

    ToggleParams params_;
    bool state_ = true;
    std::shared_ptr<engine::DisplayObject> onFace_, offFace_;
    std::shared_ptr<engine::Group> touchArea_;
};

inline constexpr const char* kToggleNeedsParams = "You must supply parameters to make a new Toggle";

// Builds a toggle. Without parameters it builds nothing and throws std::invalid_argument carrying
// kToggleNeedsParams. That is a programming error, caught where it is made: callers inside the frame loop
// (screens) always pass parameters, so the exception never leaves a frame.
std::shared_ptr<Toggle> newToggle(engine::Renderer& renderer, std::optional<ToggleParams> params);

}  // namespace wordlark
