#pragma once
// One scheduler for the whole run: the millisecond clock, per-frame tasks and one-shot or repeating
// timers. Every task can be cancelled through its handle, and an owner (a screen, a card) can cancel all it
// started in one call. Timers fire at frame boundaries, in due order.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/owner.h"
#include "engine/typed_id.h"

namespace engine {

// A timer or per-frame task; the empty id is never a live one.
using TimerId = TypedId<struct TimerTag>;

class Scheduler {
public:
    using Fn = std::function<void()>;
    using FrameFn = std::function<void(double nowMs, double dtMs)>;

    double now() const { return now_; }

    // Runs `fn` once, `delayMs` from now.
    TimerId after(double delayMs, Fn fn, Owner owner = nullptr);
    // Runs `fn` every `periodMs`, the first time one period from now; `count` times, 0 for ever. The
    // callback learns which firing it is (1-based) through `firing()`.
    TimerId every(double periodMs, int count, Fn fn, Owner owner = nullptr);
    // Runs `fn` once per frame until cancelled.
    TimerId onFrame(FrameFn fn, Owner owner = nullptr);

    void cancel(TimerId id);
    void cancelOwner(Owner owner);
    bool alive(TimerId id) const;
    // 1-based count of the repeating timer whose callback is running now.
    int firing() const { return firing_; }

    // Frame steps, called by the engine's loop.
    void setNow(double nowMs) { now_ = nowMs; }
    void fireDueTimers();
    void runFrameTasks(double dtMs);

    size_t timerCount() const;
    size_t frameTaskCount() const;

private:
    struct Timer {
        TimerId id;
        double due;
        double period;
        int remaining;  // -1: forever
        int fired;
        Fn fn;
        Owner owner;
        std::uint64_t order;  // ties fire in creation order
        bool dead = false;
    };
    struct FrameTask {
        TimerId id;
        FrameFn fn;
        Owner owner;
        bool dead = false;
    };
    double now_ = 0;
    IdCounter<TimerId> ids_;
    std::uint64_t nextOrder_ = 1;
    int firing_ = 0;
    std::vector<Timer> timers_;
    std::vector<FrameTask> frames_;
};

}  // namespace engine
