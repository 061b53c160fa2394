#pragma once
// A button made of a normal and a pressed picture. It takes the touch focus when pressed, shows the
// pressed picture while the finger stays on it, and acts on release inside it (or on press, when asked).
#include <functional>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/input/input.h"

namespace engine {

class ImageButton : public Group {
public:
    struct Options {
        std::string picture;
        std::string pressedPicture;  // empty: the normal picture is shown pressed too
        float width = 0, height = 0;
        std::function<void(ImageButton&)> onRelease;
        std::function<void(ImageButton&)> onPress;
        std::function<void(ImageButton&, const TouchEvent&)> onEvent;  // every phase
    };

    ImageButton(Renderer& renderer, Input& input, Options options);
    bool pressed() const { return pressed_; }
    const std::string& picture() const { return options_.picture; }
    std::shared_ptr<Image> normalImage() const { return normal_; }
    std::shared_ptr<Image> pressedImage() const { return over_; }
    const char* kind() const override { return "button"; }
    // Whether (x, y) in content units lies on the button.
    bool covers(float x, float y) const;

private:
    bool handle(const TouchEvent& e);
    void setPressedLook(bool on);
    Input& input_;
    Options options_;
    std::shared_ptr<Image> normal_, over_;
    bool pressed_ = false;
};

}  // namespace engine
