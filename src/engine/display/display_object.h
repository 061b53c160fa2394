#pragma once
// The display tree. Every object has a position (its anchor point, the centre unless the anchor says
// otherwise), a size, scale, rotation, opacity, visibility, blend mode and tint. Groups own their children
// (shared ownership, so timers and tweens can hold weak references safely).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/draw_context.h"
#include "engine/geometry.h"
#include "engine/input/touch.h"

namespace engine {

class Group;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    virtual ~DisplayObject() = default;

    float x = 0, y = 0;
    float width = 0, height = 0;   // drawn size in content units (before scale)
    float xScale = 1, yScale = 1;  // negative xScale mirrors left to right
    float rotation = 0;            // degrees, clockwise
    float alpha = 1;
    bool visible = true;
    bool hitTestable = false;  // receives touches even when fully transparent
    Vec2 anchor{0.5f, 0.5f};   // fraction of the size pinned to (x, y)
    BlendMode blend = BlendMode::Normal;
    Color tint{1, 1, 1, 1};

    // Free-form tags that screens hang on objects (a picture's word, a button's number).
    std::string name;
    int number = 0;

    // Touch listener: return true to consume the touch.
    std::function<bool(const TouchEvent&)> onTouch;

    Group* parent() const { return parent_; }
    // Takes the object out of its group (no-op when it has none).
    void removeSelf();
    bool isRemoved() const { return parent_ == nullptr; }

    Affine localTransform() const { return Affine::trs(x, y, rotation, xScale, yScale); }
    Affine worldTransform() const;
    // Visible and, with all ancestors, not hidden.
    bool effectivelyVisible() const;

    virtual void draw(DrawContext& ctx, const Affine& parentTransform, float parentAlpha);
    // True when the local point lies within this object's own box (groups: false).
    virtual bool containsLocal(Vec2 p) const;
    virtual bool isGroup() const { return false; }
    virtual const char* kind() const { return "object"; }

protected:
    // Hook for leaf objects: draw with the combined transform and opacity.
    virtual void drawSelf(DrawContext&, const Affine&, float) {}

private:
    friend class Group;
    Group* parent_ = nullptr;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

}  // namespace engine
