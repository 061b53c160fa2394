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
#include "engine/time/scheduler.h"

namespace engine {

class Input {
public:
    using Listener = std::function<void(const TouchEvent&)>;

    void setRoot(Group* root) { root_ = root; }
    void setFocus(DisplayObject* obj, int touchId = 0);
    DisplayObject* focus(int touchId = 0) const;

    TaskId addUnconsumedListener(Listener fn);
    void removeUnconsumedListener(TaskId id);
    size_t unconsumedListenerCount() const { return listeners_.size(); }

    // Returns true when some object consumed the touch.
    bool dispatch(const TouchEvent& e);
    // While true (a screen transition runs) touches are dropped.
    bool blocked = false;

    // Keyboard: the most recently added listener that returns true takes the key.
    using KeyListener = std::function<bool(const KeyEvent&)>;
    TaskId addKeyListener(KeyListener fn);
    void removeKeyListener(TaskId id);
    bool dispatchKey(const KeyEvent& e);
    // While set and answering true (something covers the whole app), keys are taken by nobody.
    std::function<bool()> keysHeld;
    // Whether some listener wants text input (the backend then turns on its text input).
    bool wantsText = false;

    // Topmost touchable leaves under a point (content units), top first.
    std::vector<DisplayObject*> hitTest(float x, float y) const;

private:
    // Delivers a touch to the objects under it, top-down; true when one consumed it.
    bool deliver(const TouchEvent& e);
    void tellListeners(const TouchEvent& e);
    struct Focus {
        int touchId;
        std::weak_ptr<DisplayObject> obj;
    };
    Group* root_ = nullptr;
    std::vector<Focus> focus_;
    // Per touch in progress: whether the unconsumed-touch listeners heard its beginning.
    std::map<int, bool> listenersHeard_;
    std::vector<std::pair<TaskId, Listener>> listeners_;
    std::vector<std::pair<TaskId, KeyListener>> keyListeners_;
    TaskId nextId_ = 1;
};

}  // namespace engine
