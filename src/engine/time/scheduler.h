#pragma once
// One scheduler for the whole run: the millisecond clock, per-frame tasks and one-shot or repeating
// timers. Every task can be cancelled through its handle, and an owner (a screen, a card) can cancel all it
// started in one call. Timers fire at frame boundaries, in due order.
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

using Owner = const void*;
using TaskId = std::uint64_t;  // 0 is never a live task

class Scheduler {
public:
    using Fn = std::function<void()>;
    using FrameFn = std::function<void(double nowMs, double dtMs)>;

    double now() const { return now_; }

    // Runs `fn` once, `delayMs` from now.
    TaskId after(double delayMs, Fn fn, Owner owner = nullptr);
    // Runs `fn` every `periodMs`, the first time one period from now; `count` times, 0 for ever. The
    // callback learns which firing it is (1-based) through `firing()`.
    TaskId every(double periodMs, int count, Fn fn, Owner owner = nullptr);
    // Runs `fn` once per frame until cancelled.
    TaskId onFrame(FrameFn fn, Owner owner = nullptr);

    void cancel(TaskId id);
    void cancelOwner(Owner owner);
    bool alive(TaskId id) const;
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
        TaskId id;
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
        TaskId id;
        FrameFn fn;
        Owner owner;
        bool dead = false;
    };
    double now_ = 0;
    TaskId nextId_ = 1;
    std::uint64_t nextOrder_ = 1;
    int firing_ = 0;
    std::vector<Timer> timers_;
    std::vector<FrameTask> frames_;
};

}  // namespace engine
