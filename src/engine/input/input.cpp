#include "engine/input/input.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace engine {

void Input::setFocus(DisplayObject* obj, int touchId) {
    focus_.erase(std::remove_if(focus_.begin(), focus_.end(), [&](const Focus& f) { return f.touchId == touchId; }), focus_.end());
    if (obj) focus_.push_back({touchId, obj->weak_from_this()});
}

DisplayObject* Input::focus(int touchId) const {
    for (const auto& f : focus_)
        if (f.touchId == touchId) {
            auto p = f.obj.lock();
            return p && !p->isRemoved() ? p.get() : nullptr;
        }
    return nullptr;
}

TaskId Input::addUnconsumedListener(Listener fn) {
    TaskId id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void Input::removeUnconsumedListener(TaskId id) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [&](const auto& l) { return l.first == id; }), listeners_.end());
}

TaskId Input::addKeyListener(KeyListener fn) {
    TaskId id = nextId_++;
    keyListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Input::removeKeyListener(TaskId id) {
    keyListeners_.erase(std::remove_if(keyListeners_.begin(), keyListeners_.end(), [&](const auto& l) { return l.first == id; }),
                        keyListeners_.end());
}

bool Input::dispatchKey(const KeyEvent& e) {
    if (keysHeld && keysHeld()) return true;
    auto copy = keyListeners_;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (it->second(e)) return true;
    return false;
}

namespace {

void collect(const Group& g, const Affine& parent, float parentAlpha, Vec2 p, std::vector<DisplayObject*>& out) {
    Affine m = parent * g.localTransform();
    float ga = parentAlpha * g.alpha;
    const auto& kids = g.children();
    for (size_t i = kids.size(); i-- > 0;) {
        DisplayObject* c = kids[i].get();
        if (!c->visible) continue;
        if (c->isGroup()) {
            collect(static_cast<const Group&>(*c), m, ga, p, out);
            continue;
        }
        float a = ga * c->alpha;
        if (a <= 0 && !c->hitTestable) continue;
        Affine inv;
        if (!(m * c->localTransform()).invert(inv)) continue;
        if (c->containsLocal(inv.apply(p))) out.push_back(c);
    }
}

}  // namespace

std::vector<DisplayObject*> Input::hitTest(float x, float y) const {
    std::vector<DisplayObject*> out;
    if (root_ && root_->visible) collect(*root_, Affine{}, 1.0f, {x, y}, out);
    return out;
}

bool Input::dispatch(const TouchEvent& e) {
    const bool begins = e.phase == TouchPhase::Began;
    const bool ends = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Cancelled;
    // The listeners hear the whole of a touch whose beginning no object consumed, and nothing of the
    // others: an object that did not take the beginning cannot take the rest of the stroke from them.
    std::optional<bool> heardBeginning;
    if (!begins) {
        if (auto it = listenersHeard_.find(e.id); it != listenersHeard_.end()) {
            heardBeginning = it->second;
            if (ends) listenersHeard_.erase(it);
        }
    }
    if (blocked) {
        // No object takes touches while a screen transition runs. A stroke the listeners began still ends
        // for them, so that none of its points is left over for the next stroke.
        if (begins) listenersHeard_[e.id] = false;
        if (ends && heardBeginning.value_or(false)) {
            TouchEvent cancel = e;
            cancel.phase = TouchPhase::Cancelled;
            tellListeners(cancel);
        }
        return true;
    }
    bool consumed = false;
    if (DisplayObject* f = focus(e.id)) {
        ObjectPtr keep = f->shared_from_this();
        if (f->onTouch) f->onTouch(e);
        if (ends && focus(e.id) == f) setFocus(nullptr, e.id);
        consumed = true;
    } else {
        consumed = deliver(e);
    }
    if (begins) listenersHeard_[e.id] = !consumed;
    // A touch whose beginning was never seen here goes to the listeners when no object consumed it.
    if (heardBeginning.value_or(!consumed)) tellListeners(e);
    return consumed;
}

bool Input::deliver(const TouchEvent& e) {
    std::vector<ObjectPtr> hits;
    for (DisplayObject* o : hitTest(e.x, e.y)) hits.push_back(o->shared_from_this());
    std::unordered_set<const DisplayObject*> delivered;
    for (const auto& leaf : hits) {
        // The leaf, then each group it lies in, bubbling up.
        std::vector<ObjectPtr> chain;
        for (DisplayObject* o = leaf.get(); o; o = o->parent()) chain.push_back(o->shared_from_this());
        for (const auto& o : chain) {
            if (!o->onTouch || delivered.count(o.get())) continue;
            delivered.insert(o.get());
            if (o->onTouch(e)) return true;
        }
    }
    return false;
}

void Input::tellListeners(const TouchEvent& e) {
    auto copy = listeners_;
    for (auto& l : copy) l.second(e);
}

}  // namespace engine
