/*
 * Keeps timers and frame tasks in two lists and runs them against a clock set from outside.
 * Cancelling only marks an entry dead, because it may happen inside a callback while a list is
 * being walked. Dead entries are erased at the end of fireDueTimers() and runFrameTasks(), and the
 * counts and alive() leave them out until then.
 */
#include "engine/time/scheduler.h"

#include <algorithm>

namespace engine {

TimerId Scheduler::after(double delayMs, Fn fn, Owner owner) {
    TimerId id = ids_.next();
    // A negative delay counts as 0. A timer of delay 0 added by a timer's callback still fires in
    // the same fireDueTimers() call.
    timers_.push_back({id, now_ + std::max(0.0, delayMs), 0, 1, 0, std::move(fn), owner, nextOrder_++});
    return id;
}

TimerId Scheduler::every(double periodMs, int count, Fn fn, Owner owner) {
    TimerId id = ids_.next();
    // At least 1 ms, so that each firing moves the due time forward and the catch-up loop in
    // fireDueTimers() can end.
    periodMs = std::max(1.0, periodMs);
    timers_.push_back(
        {id, now_ + periodMs, periodMs, count <= 0 ? -1 : count, 0, std::move(fn), owner, nextOrder_++});
    return id;
}

TimerId Scheduler::onFrame(FrameFn fn, Owner owner) {
    TimerId id = ids_.next();
    frames_.push_back({id, std::move(fn), owner});
    return id;
}

void Scheduler::cancel(TimerId id) {
    if (!id) return;
    for (auto& t : timers_)
        if (t.id == id) t.dead = true;
    for (auto& f : frames_)
        if (f.id == id) f.dead = true;
}

void Scheduler::cancelOwner(Owner owner) {
    // Null is the default owner; matching it would cancel every task started without one.
    if (!owner) return;
    for (auto& t : timers_)
        if (t.owner == owner) t.dead = true;
    for (auto& f : frames_)
        if (f.owner == owner) f.dead = true;
}

bool Scheduler::alive(TimerId id) const {
    for (const auto& t : timers_)
        if (t.id == id) return !t.dead;
    for (const auto& f : frames_)
        if (f.id == id) return !f.dead;
    return false;
}

void Scheduler::fireDueTimers() {
    const double eps = 1e-6;
    // Searches afresh after each firing, since the callback may have changed the list. A late
    // repeating timer catches up: with period 100, first due at 100 and now at 350, it fires three
    // times, for 100, 200 and 300.
    for (;;) {
        // Earliest live timer that is due.
        Timer* best = nullptr;
        for (auto& t : timers_)
            if (!t.dead && t.due <= now_ + eps &&
                (!best || t.due < best->due || (t.due == best->due && t.order < best->order)))
                best = &t;
        if (!best) break;
        Timer& t = *best;
        ++t.fired;
        bool last = t.remaining == 1;
        if (t.remaining > 0) --t.remaining;
        // Taken out of the list before the call: a timer added by the callback can reallocate the
        // list and would destroy the function while it runs.
        Fn fn = last ? std::move(t.fn) : t.fn;
        int fired = t.fired;
        if (last) {
            t.dead = true;
        } else {
            // Counted from the due time, not from now, so lateness does not add up.
            t.due += t.period;
            t.order = nextOrder_++;
        }
        int saved = firing_;
        firing_ = fired;
        fn();  // may add or cancel timers; `t` may dangle from here on
        firing_ = saved;
    }
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const Timer& t) { return t.dead; }),
                  timers_.end());
}

void Scheduler::runFrameTasks(double dtMs) {
    size_t n = frames_.size();  // tasks added during this frame start next frame
    for (size_t i = 0; i < n; ++i) {
        if (frames_[i].dead) continue;
        FrameFn fn = frames_[i].fn;  // copy: the callback may add tasks and reallocate the list
        fn(now_, dtMs);
    }
    frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [](const FrameTask& f) { return f.dead; }),
                  frames_.end());
}

size_t Scheduler::timerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !t.dead; }));
}

size_t Scheduler::frameTaskCount() const {
    return static_cast<size_t>(
        std::count_if(frames_.begin(), frames_.end(), [](const FrameTask& f) { return !f.dead; }));
}

}  // namespace engine
