/*
 * Keeps all tweens, blinks and sequences in one list, which advance() moves on by the scheduler's
 * clock. A tween reads its start values in the first step after its delay, not when it is created,
 * so it begins from wherever the object then stands. Cancelling only marks an entry dead;
 * advance() erases it later. On-complete callbacks are collected during the walk and run once the
 * list is tidy.
 */
#include "engine/tween/tweens.h"

#include <algorithm>
#include <cmath>

namespace engine {

TweenId Tweens::to(const ObjectPtr& obj, TweenTarget target, double durationMs, Easing easing,
                   std::function<void()> onComplete, Owner owner, double delayMs) {
    if (!obj) return {};
    TweenId id = ids_.next();
    Tween t{id,
            obj,
            obj.get(),
            target,
            {},
            false,
            clock_.now() + std::max(0.0, delayMs),
            std::max(0.0, durationMs),
            easing,
            std::move(onComplete),
            owner};
    // An object already in a tree is noted now, so removing it before the first step still ends
    // the tween.
    t.seenInTree = !obj->isRemoved();
    tweens_.push_back(std::move(t));
    return id;
}

TweenId Tweens::sequence(const ObjectPtr& obj, std::vector<TweenStep> steps, std::function<void()> onComplete,
                         Owner owner) {
    if (!obj || steps.empty()) return {};
    TweenStep first = steps.front();
    TweenId id = to(obj, first.target, first.durationMs, first.easing, std::move(onComplete), owner);
    // to() has just put the first leg at the back of the list, so the remaining legs join that
    // same entry and share its id and on-complete.
    tweens_.back().next.assign(steps.begin() + 1, steps.end());
    return id;
}

TweenId Tweens::blink(const ObjectPtr& obj, double periodMs, Owner owner) {
    if (!obj) return {};
    TweenId id = ids_.next();
    // Marked as started with an empty target: a blink needs no start values, as its opacity
    // follows from the clock alone.
    Tween t{id, obj,   obj.get(), {}, {}, true, clock_.now(), std::max(1.0, periodMs), Easing::InOutQuad,
            {}, owner, periodMs};
    t.seenInTree = !obj->isRemoved();
    tweens_.push_back(std::move(t));
    return id;
}

void Tweens::dissolve(const ObjectPtr& from, const ObjectPtr& toObj, double durationMs, double delayMs,
                      Owner owner) {
    if (from) {
        // Held weakly, so the waiting callback does not keep the object alive.
        std::weak_ptr<DisplayObject> w = from;
        to(
            from, TweenTarget{.alpha = 0.0f}, durationMs, Easing::Linear,
            [w] {
                if (auto o = w.lock()) {
                    o->visible = false;
                    // Full opacity again once hidden, so that making it visible later is enough to
                    // show it.
                    o->alpha = 1;
                }
            },
            owner, delayMs);
    }
    if (toObj) {
        // The incoming picture becomes visible, transparent, when its fade starts.
        TweenId id = to(toObj, TweenTarget{.alpha = 1.0f}, durationMs, Easing::Linear, {}, owner, delayMs);
        for (auto& t : tweens_)
            if (t.id == id) t.showAtStart = true;
    }
}

void Tweens::cancel(TweenId id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
}

void Tweens::cancelObject(const DisplayObject* obj) {
    // Compares addresses only and never follows the pointer.
    for (auto& t : tweens_)
        if (t.key == obj) t.dead = true;
}

void Tweens::cancelOwner(Owner owner) {
    if (!owner) return;
    for (auto& t : tweens_)
        if (t.owner == owner) t.dead = true;
}

void Tweens::cancelAll() {
    // The on-complete of a cancelled tween does not run.
    for (auto& t : tweens_) t.dead = true;
}

namespace {
float lerp(float a, float b, double p) { return static_cast<float>(a + (b - a) * p); }
}  // namespace

void Tweens::advance() {
    double now = clock_.now();
    std::vector<std::function<void()>> completions;
    // No on-complete runs inside this loop, so none can add a tween and leave `t` dangling.
    size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        if (t.dead) continue;
        auto obj = t.obj.lock();
        if (obj && !obj->isRemoved()) t.seenInTree = true;
        // An object not yet seen in a tree goes on tweening; one seen there and since removed, or
        // destroyed, ends here without its on-complete.
        if (!obj || (t.seenInTree && obj->isRemoved())) {
            t.dead = true;
            continue;
        }
        if (now + 1e-6 < t.start) continue;
        if (t.blinkPeriod > 0) {
            // With a period of 1000, opacity is 0.5 after 250 ms, 0 after 500 and 0.5 again after
            // 750.
            double phase = std::fmod(now - t.start, t.blinkPeriod) / t.blinkPeriod;
            // Fade out over the first half of the period, in over the second.
            obj->alpha = static_cast<float>(phase < 0.5 ? 1 - ease(Easing::InOutQuad, phase * 2)
                                                        : ease(Easing::InOutQuad, (phase - 0.5) * 2));
            continue;
        }
        if (!t.started) {
            t.started = true;
            if (t.showAtStart) {
                obj->visible = true;
                obj->alpha = 0;
            }
            // Every field is filled, so `from` can be read below for whichever properties the
            // target sets. The others are left alone, so another tween can drive them.
            t.from = {obj->x, obj->y, obj->xScale, obj->yScale, obj->rotation, obj->alpha};
        }
        // A zero duration jumps to the end in its first step instead of dividing by zero.
        double p = t.duration <= 0 ? 1.0 : std::min(1.0, (now - t.start) / t.duration);
        double e = ease(t.easing, p);
        if (t.target.x) obj->x = lerp(*t.from.x, *t.target.x, e);
        if (t.target.y) obj->y = lerp(*t.from.y, *t.target.y, e);
        if (t.target.xScale) obj->xScale = lerp(*t.from.xScale, *t.target.xScale, e);
        if (t.target.yScale) obj->yScale = lerp(*t.from.yScale, *t.target.yScale, e);
        if (t.target.rotation) obj->rotation = lerp(*t.from.rotation, *t.target.rotation, e);
        if (t.target.alpha) obj->alpha = lerp(*t.from.alpha, *t.target.alpha, e);
        if (p >= 1 && !t.next.empty()) {
            // The next leg starts from here, measured from its first frame.
            TweenStep step = t.next.front();
            t.next.erase(t.next.begin());
            t.target = step.target;
            t.duration = std::max(0.0, step.durationMs);
            t.easing = step.easing;
            // Overshoot is not carried over: if a 100 ms leg is found finished at 112 ms, the next
            // one counts from 112. Clearing `started` makes it read new start values in the next
            // step.
            t.start = now;
            t.started = false;
        } else if (p >= 1) {
            t.dead = true;
            if (t.onComplete) completions.push_back(std::move(t.onComplete));
        }
    }
    tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.dead; }),
                  tweens_.end());
    // Run last, so they may start or cancel tweens freely. Cancelling here cannot hold back
    // another callback already collected in this step.
    for (auto& c : completions) c();
}

size_t Tweens::count() const {
    return static_cast<size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const Tween& t) { return !t.dead; }));
}

}  // namespace engine
