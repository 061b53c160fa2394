#pragma once
// Tweens of position, scale, rotation and opacity over a duration, with easing and on-complete; blinks and
// cross-dissolves. Tweens hold their objects weakly. An object taken out of the tree (or destroyed) stops
// where it stands and its on-complete never runs; an object that was never in a tree tweens all the same.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/time/scheduler.h"
#include "engine/tween/easing.h"
#include "engine/typed_id.h"

namespace engine {

struct TweenTarget {
    std::optional<float> x, y, xScale, yScale, rotation, alpha;
};

// One leg of a sequence.
struct TweenStep {
    TweenTarget target;
    double durationMs = 0;
    Easing easing = Easing::Linear;
};

// A tween, a blink or a sequence; the empty id is never a live one.
using TweenId = TypedId<struct TweenTag>;

class Tweens {
public:
    explicit Tweens(Scheduler& clock) : clock_(clock) {}

    TweenId to(const ObjectPtr& obj, TweenTarget target, double durationMs, Easing easing = Easing::Linear,
               std::function<void()> onComplete = {}, Owner owner = nullptr, double delayMs = 0);
    // Runs the steps on `obj` one after another, each from where the last one left the object, then
    // `onComplete`. The one id cancels whatever of the sequence is left.
    TweenId sequence(const ObjectPtr& obj, std::vector<TweenStep> steps,
                     std::function<void()> onComplete = {}, Owner owner = nullptr);
    // Fades out and in again once every `periodMs`, until cancelled.
    TweenId blink(const ObjectPtr& obj, double periodMs, Owner owner = nullptr);
    // `from` fades out (and ends hidden) while `to` fades in (shown), over `durationMs` after `delayMs`.
    void dissolve(const ObjectPtr& from, const ObjectPtr& toObj, double durationMs, double delayMs = 0,
                  Owner owner = nullptr);

    void cancel(TweenId id);
    void cancelObject(const DisplayObject* obj);
    void cancelOwner(Owner owner);
    void cancelAll();

    // Frame step.
    void advance();
    size_t count() const;

private:
    struct Tween {
        TweenId id;
        std::weak_ptr<DisplayObject> obj;
        const DisplayObject* key;
        TweenTarget target;
        TweenTarget from;
        bool started = false;
        double start, duration;
        Easing easing;
        std::function<void()> onComplete;
        Owner owner;
        double blinkPeriod = 0;       // > 0: a blink that repeats for ever
        bool showAtStart = false;     // the incoming side of a dissolve
        std::vector<TweenStep> next;  // the legs of a sequence still to run, in order
        bool seenInTree = false;      // once it has had a parent, losing it ends the tween
        bool dead = false;
    };
    Scheduler& clock_;
    IdCounter<TweenId> ids_;
    std::vector<Tween> tweens_;
};

}  // namespace engine
