#pragma once
#include "engine/display/display_object.h"

namespace engine {

// A rectangle or rounded rectangle with fill and border. Fill and border opacity multiply with `alpha`.
class RectShape : public DisplayObject {
public:
    RectShape(float w, float h, float cornerRadius = 0) : cornerRadius(cornerRadius) {
        width = w;
        height = h;
    }
    float cornerRadius = 0;
    Color fill{1, 1, 1, 1};
    Color stroke{0, 0, 0, 0};
    float strokeWidth = 0;
    const char* kind() const override { return "rect"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;
};

}  // namespace engine
