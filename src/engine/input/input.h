#pragma once
// Touch delivery: the object with the touch focus gets every phase; otherwise the touch goes to the
// objects under the finger, top-down in drawing order, each leaf and then its groups, until one consumes
// it. A touch whose beginning nobody consumed goes, every phase of it, to the unconsumed-touch listeners
// (the gesture recogniser), wherever it moves and ends.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/display/group.h"
#include "engine/owner.h"
#include "engine/typed_id.h"

namespace engine {

// An unconsumed-touch or key listener.
using ListenerId = TypedId<struct ListenerTag>;

class Input {
public:
    using Listener = std::function<void(const TouchEvent&)>;

    void setRoot(Group* root) { root_ = root; }
    void setFocus(DisplayObject* obj, int touchId = 0);
    DisplayObject* focus(int touchId = 0) const;

    ListenerId addUnconsumedListener(Listener fn, Owner owner = nullptr);
    void removeUnconsumedListener(ListenerId id);
    size_t unconsumedListenerCount() const { return listeners_.size(); }

    // Returns true when some object consumed the touch.
    bool dispatch(const TouchEvent& e);
    // While true (a screen transition runs) touches are dropped.
    bool blocked = false;

    // Keyboard: the most recently added listener that returns true takes the key.
    using KeyListener = std::function<bool(const KeyEvent&)>;
    ListenerId addKeyListener(KeyListener fn, Owner owner = nullptr);
    void removeKeyListener(ListenerId id);
    bool dispatchKey(const KeyEvent& e);
    size_t keyListenerCount() const { return keyListeners_.size(); }
    // Removes every listener, of either kind, that `owner` added.
    void removeOwner(Owner owner);

    // Every touch that an object holds (has the focus for) ends: the holder gets a cancelled phase at the
    // touch's last place and loses the focus. A screen transition starts with this, so no button or
    // field is left waiting for the end of a touch that went to the old screen.
    void cancelHeldTouches();
    // While set and answering true (something covers the whole app), keys are taken by nobody.
    std::function<bool()> keysHeld;
    // Whether some listener wants text input (the backend then turns on its text input).
    bool wantsText = false;
    // ... and whether that text is digits only (a phone then brings up its number keyboard).
    bool wantsDigits = false;

    // Topmost touchable leaves under a point (content units), top first.
    std::vector<DisplayObject*> hitTest(float x, float y) const;

private:
    // Delivers a touch to the objects under it, top-down; true when one consumed it.
    bool deliver(const TouchEvent& e);
    void tellListeners(const TouchEvent& e);
    void noteLast(const TouchEvent& e);
    struct Focus {
        int touchId;
        std::weak_ptr<DisplayObject> obj;
        TouchEvent last;  // the latest phase delivered for the touch
    };
    template <class Fn>
    struct Entry {
        ListenerId id;
        Fn fn;
        Owner owner;
    };
    Group* root_ = nullptr;
    std::vector<Focus> focus_;
    // Per touch in progress: whether the unconsumed-touch listeners heard its beginning.
    std::map<int, bool> listenersHeard_;
    std::vector<Entry<Listener>> listeners_;
    std::vector<Entry<KeyListener>> keyListeners_;
    IdCounter<ListenerId> ids_;
    bool dispatching_ = false;
    bool cancelAfterDispatch_ = false;
};

}  // namespace engine
