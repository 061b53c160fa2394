/*
 * Keeps the display tree consistent and draws it. A group's child list owns the children, while
 * parent_ is a plain back pointer, so every change here updates the two together. Drawing runs
 * from parent to child, multiplying transforms and opacities on the way down; worldTransform and
 * effectivelyVisible climb the other way.
 */
#include "engine/display/display_object.h"

#include "engine/display/group.h"

namespace engine {

void DisplayObject::removeSelf() {
    // The group may hold the last reference, in which case the object is destroyed during this
    // call and must not be used after it.
    if (parent_) parent_->remove(this);
}

Affine DisplayObject::worldTransform() const {
    Affine m = localTransform();
    // Each ancestor is multiplied on the left, so a point passes through the object's own
    // transform first and the outermost group's last.
    for (const Group* g = parent_; g; g = g->parent()) m = g->localTransform() * m;
    return m;
}

bool DisplayObject::effectivelyVisible() const {
    for (const DisplayObject* o = this; o; o = o->parent())
        if (!o->visible) return false;
    return true;
}

void DisplayObject::draw(DrawContext& ctx, const Affine& parentTransform, float parentAlpha) {
    if (!visible) return;
    float a = parentAlpha * alpha;
    if (a <= 0) return;
    drawSelf(ctx, parentTransform * localTransform(), a);
}

bool DisplayObject::containsLocal(Vec2 p) const {
    // The box is unscaled and its edges count as inside: with the centre anchor, a width of 100
    // spans -50 to 50.
    float x0 = -anchor.x * width, y0 = -anchor.y * height;
    return p.x >= x0 && p.x <= x0 + width && p.y >= y0 && p.y <= y0 + height;
}

void Group::insertObject(const ObjectPtr& child) { insertAt(children_.size(), child); }

void Group::insertAt(size_t index, const ObjectPtr& child) {
    if (!child || child.get() == this) return;
    if (child->parent_) {
        ObjectPtr keep = child;  // keep alive while moving between groups
        child->parent_->remove(child.get());
    }
    child->parent_ = this;
    // Clamped only after the removal, which shortens the list when the child moves within one
    // group: index 3 of three children becomes 2.
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<long>(index), child);
}

void Group::remove(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ObjectPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    // Holds the child while its link is cleared and its entry erased, since the list may have the
    // only reference.
    ObjectPtr keep = *it;
    keep->parent_ = nullptr;
    children_.erase(it);
}

void Group::clear() {
    while (!children_.empty()) {
        ObjectPtr keep = children_.back();
        // A child that is still held elsewhere then counts as removed instead of pointing to this
        // group.
        keep->parent_ = nullptr;
        children_.pop_back();
    }
}

void Group::toFront(DisplayObject* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const ObjectPtr& c) { return c.get() == child; });
    if (it == children_.end()) return;
    ObjectPtr keep = *it;
    children_.erase(it);
    // The last child is drawn last and so lies on top.
    children_.push_back(keep);
}

void Group::draw(DrawContext& ctx, const Affine& parentTransform, float parentAlpha) {
    if (!visible) return;
    // Opacities multiply: a group at 0.5 inside another at 0.5 passes on 0.25. At 0 the whole
    // subtree is skipped.
    float a = parentAlpha * alpha;
    if (a <= 0) return;
    Affine m = parentTransform * localTransform();
    // Copy: a draw hook must not invalidate the iteration.
    for (size_t i = 0; i < children_.size(); ++i) {
        ObjectPtr c = children_[i];
        c->draw(ctx, m, a);
    }
}

void Group::forEach(const std::function<void(DisplayObject&)>& fn) const {
    // The size is read again at each pass, so children that fn appends are visited too.
    for (size_t i = 0; i < children_.size(); ++i) {
        ObjectPtr c = children_[i];
        fn(*c);
        if (c->isGroup()) static_cast<const Group&>(*c).forEach(fn);
    }
}

}  // namespace engine
