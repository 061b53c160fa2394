/*
 * A tree node that owns an ordered list of children and draws them first to last, so later ones
 * cover earlier ones. It has no box of its own to hit; only its children can contain a point.
 */
#pragma once
#include <algorithm>

#include "engine/display/display_object.h"

namespace engine {

class Group : public DisplayObject {
public:
    Group() { anchor = {0, 0}; }
    // Children may outlive the group through other shared pointers, so their parent links are
    // cleared before it goes.
    ~Group() override { clear(); }

    // Returns the child with its own type, so it can be created, inserted and kept in one
    // expression.
    template <class T>
    std::shared_ptr<T> insert(std::shared_ptr<T> child) {
        insertObject(child);
        return child;
    }
    void insertObject(const ObjectPtr& child);
    void insertAt(size_t index, const ObjectPtr& child);
    void remove(DisplayObject* child);
    // Removes every child (children taken from the last to the first).
    void clear();
    size_t numChildren() const { return children_.size(); }
    const std::vector<ObjectPtr>& children() const { return children_; }
    void toFront(DisplayObject* child);

    void draw(DrawContext& ctx, const Affine& parentTransform, float parentAlpha) override;
    bool containsLocal(Vec2) const override { return false; }
    bool isGroup() const override { return true; }
    const char* kind() const override { return "group"; }

    // Visits every descendant, depth first in drawing order.
    void forEach(const std::function<void(DisplayObject&)>& fn) const;

private:
    std::vector<ObjectPtr> children_;
};

using GroupPtr = std::shared_ptr<Group>;

}  // namespace engine
