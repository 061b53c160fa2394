#pragma once
#include "engine/display/display_object.h"

namespace engine {

// A picture drawn at a given size (or its natural size when none is given).
class Image : public DisplayObject {
public:
    Image(Renderer& renderer, std::string picture, float w = 0, float h = 0);
    const std::string& picture() const { return picture_; }
    void setPicture(std::string picture);
    bool loaded() const { return renderer_->pictureExists(picture_); }
    const char* kind() const override { return "image"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;

private:
    Renderer* renderer_;
    std::string picture_;
};

}  // namespace engine
