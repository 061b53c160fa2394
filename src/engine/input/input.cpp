#include "engine/input/input.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace engine {

void Input::setFocus(DisplayObject* obj, int touchId) {
    focus_.erase(
        std::remove_if(focus_.begin(), focus_.end(), [&](const Focus& f) { return f.touchId == touchId; }),
        focus_.end());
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

ListenerId Input::addUnconsumedListener(Listener fn, Owner owner) {
    ListenerId id = ids_.next();
    listeners_.push_back({id, std::move(fn), owner});
    return id;
}

void Input::removeUnconsumedListener(ListenerId id) {
    std::erase_if(listeners_, [&](const auto& l) { return l.id == id; });
}

ListenerId Input::addKeyListener(KeyListener fn, Owner owner) {
    ListenerId id = ids_.next();
    keyListeners_.push_back({id, std::move(fn), owner});
    return id;
}

void Input::removeKeyListener(ListenerId id) {
    std::erase_if(keyListeners_, [&](const auto& l) { return l.id == id; });
}

void Input::removeOwner(Owner owner) {
    if (!owner) return;
    std::erase_if(listeners_, [&](const auto& l) { return l.owner == owner; });
    std::erase_if(keyListeners_, [&](const auto& l) { return l.owner == owner; });
}

void Input::cancelHeldTouches() {
    if (dispatching_) {
        // Asked from inside a touch handler: the holder hears of it once that handler has returned.
        cancelAfterDispatch_ = true;
        return;
    }
    auto held = std::move(focus_);
    focus_.clear();
    for (auto& f : held) {
        ObjectPtr holder = f.obj.lock();
        if (!holder || !holder->onTouch) continue;
        TouchEvent cancel = f.last;
        cancel.phase = TouchPhase::Cancelled;
        holder->onTouch(cancel);
    }
    focus_.clear();  // a holder may have asked for the focus again while being cancelled
}

bool Input::dispatchKey(const KeyEvent& e) {
    if (keysHeld && keysHeld()) return true;
    auto copy = keyListeners_;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it)
        if (it->fn(e)) return true;
    return false;
}

namespace {

void collect(const Group& g, const Affine& parent, float parentAlpha, Vec2 p,
             std::vector<DisplayObject*>& out) {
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

void Input::noteLast(const TouchEvent& e) {
    for (auto& f : focus_)
        if (f.touchId == e.id) f.last = e;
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
    struct Dispatching {
        Input& in;
        explicit Dispatching(Input& i) : in(i) { in.dispatching_ = true; }
        ~Dispatching() {
            in.dispatching_ = false;
            if (in.cancelAfterDispatch_) {
                in.cancelAfterDispatch_ = false;
                in.cancelHeldTouches();
            }
        }
    } dispatching(*this);
    bool consumed = false;
    if (DisplayObject* f = focus(e.id)) {
        ObjectPtr keep = f->shared_from_this();
        if (f->onTouch) f->onTouch(e);
        if (ends && focus(e.id) == f)
            setFocus(nullptr, e.id);
        else
            noteLast(e);
        consumed = true;
    } else {
        consumed = deliver(e);
        noteLast(e);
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
    for (auto& l : copy) l.fn(e);
}

}  // namespace engine
