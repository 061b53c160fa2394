#pragma once
// Tweens of position, scale, rotation and opacity over a duration, with easing and on-complete; blinks and
// cross-dissolves. Tweens hold their objects weakly: an object removed from the tree simply stops.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/time/scheduler.h"
#include "engine/tween/easing.h"

namespace engine {

struct TweenTarget {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
};

class Tweens {
public:
    explicit Tweens(Scheduler& clock) : clock_(clock) {}

    TaskId to(const ObjectPtr& obj, TweenTarget target, double durationMs, Easing easing = Easing::Linear,
              std::function<void()> onComplete = {}, Owner owner = nullptr, double delayMs = 0);
    // Fades out and in again once every `periodMs`, until cancelled.
    TaskId blink(const ObjectPtr& obj, double periodMs, Owner owner = nullptr);
    // `from` fades out (and ends hidden) while `to` fades in (shown), over `durationMs` after `delayMs`.
    void dissolve(const ObjectPtr& from, const ObjectPtr& toObj, double durationMs, double delayMs = 0, Owner owner = nullptr);

    void cancel(TaskId id);
    void cancelObject(const DisplayObject* obj);
    void cancelOwner(Owner owner);
    void cancelAll();

    // Frame step.
    void advance();
    size_t count() const;

private:
    struct Tween {
        TaskId id;
        std::weak_ptr<DisplayObject> obj;
        const DisplayObject* key;
        TweenTarget target;
        TweenTarget from;
        bool started = false;
        double start, duration;
        Easing easing;
        std::function<void()> onComplete;
        Owner owner;
        double blinkPeriod = 0;  // > 0: a blink that repeats for ever
        bool showAtStart = false;  // the incoming side of a dissolve
        bool dead = false;
    };
    Scheduler& clock_;
    TaskId nextId_ = 1;
    std::vector<Tween> tweens_;
};

}  // namespace engine
