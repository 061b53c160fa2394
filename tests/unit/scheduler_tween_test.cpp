// Timers fire at frame boundaries in due order and can be cancelled one by one or by owner; tweens ease
// and complete; blinks and dissolves.
#include <gtest/gtest.h>

#include <type_traits>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/time/scheduler.h"
#include "engine/tween/tweens.h"

using namespace engine;

namespace {

// Plays one frame at a given absolute time: timers that are due, then tweens, then frame tasks.
// The scheduler is declared first because the tweens are built from it.
struct Clock {
    Scheduler s;
    Tweens t{s};
    void to(double ms) {
        s.setNow(ms);
        s.fireDueTimers();
        t.advance();
        s.runFrameTasks(0);
    }
};

}  // namespace

TEST(Scheduler, TimersFireInDueOrderAtFrameBoundaries) {
    Clock c;
    std::vector<int> order;
    c.s.after(300, [&] { order.push_back(3); });
    c.s.after(100, [&] { order.push_back(1); });
    c.s.after(100, [&] { order.push_back(2); });  // same due time: creation order
    c.to(99);
    EXPECT_TRUE(order.empty());
    // Due order wins over creation order: the timer for 300 ms was added first and fires last.
    c.to(400);  // one long frame: all three, in due order
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(Scheduler, RepeatingTimerCountsAndCancels) {
    Clock c;
    std::vector<int> firings;
    // Three firings, at 1000, 2000 and 3000 ms; firing() counts from 1. The frames run on to 5000
    // to show that no fourth comes and that the id is dead.
    TimerId id = c.s.every(1000, 3, [&] { firings.push_back(c.s.firing()); });
    for (int ms = 0; ms <= 5000; ms += 500) c.to(ms);
    EXPECT_EQ(firings, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(c.s.alive(id));

    int n = 0;
    // A count of 0 repeats until cancelled. Started at 5000, it is due at 5100 and 5200, and the
    // single frame at 5250 makes up both, hence 2.
    TimerId forever = c.s.every(100, 0, [&] { ++n; });
    c.to(5250);
    c.s.cancel(forever);
    c.to(9000);
    EXPECT_EQ(n, 2);
}

TEST(Scheduler, OwnerCancelStopsEverythingItStarted) {
    Clock c;
    int a = 0, b = 0, frames = 0;
    // Only the addresses serve, as owner keys; the values are not used.
    int ownerA = 0, ownerB = 0;
    c.s.after(
        100, [&] { ++a; }, &ownerA);
    c.s.every(
        50, 0, [&] { ++a; }, &ownerA);
    // Frame tasks fall under the same owner as timers, so one call ends both kinds.
    c.s.onFrame([&](double, double) { ++frames; }, &ownerA);
    c.s.after(
        100, [&] { ++b; }, &ownerB);
    c.s.cancelOwner(&ownerA);
    c.to(1000);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(b, 1);
}

TEST(Scheduler, CallbackMayCancelALaterTimerAndAddNewOnes) {
    Clock c;
    std::vector<std::string> log;
    // Captured by reference, since it gets its value only after the first callback is made.
    TimerId later;
    c.s.after(100, [&] {
        log.push_back("first");
        c.s.cancel(later);
        c.s.after(0, [&] { log.push_back("added"); });
    });
    later = c.s.after(150, [&] { log.push_back("later"); });
    // Both timers are due in this frame, yet the first still stops the second. A timer added with
    // no delay from within a callback fires in the same frame.
    c.to(200);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "added"}));
}

TEST(Tweens, EasingsAndCompletion) {
    Clock c;
    auto o = std::make_shared<DisplayObject>();
    bool done = false;
    c.t.to(o, TweenTarget{.x = 100.0f, .alpha = 0.0f}, 1000, Easing::InOutQuad, [&] { done = true; });
    c.to(0);
    c.to(250);
    EXPECT_NEAR(o->x, 12.5f, 1e-3);  // 2 * 0.25^2 = 0.125
    // Half of the time is half of the way with this easing: x from 0 to 50, alpha from 1 to 0.5.
    c.to(500);
    EXPECT_NEAR(o->x, 50.0f, 1e-3);
    EXPECT_NEAR(o->alpha, 0.5f, 1e-3);
    EXPECT_FALSE(done);
    c.to(1000);
    EXPECT_FLOAT_EQ(o->x, 100.0f);
    EXPECT_TRUE(done);
    EXPECT_EQ(c.t.count(), 0u);

    EXPECT_DOUBLE_EQ(ease(Easing::Linear, 0.3), 0.3);
    EXPECT_NEAR(ease(Easing::InOutExpo, 0.5), 0.5, 1e-9);
    EXPECT_LT(ease(Easing::InOutExpo, 0.1), 0.01);
    EXPECT_GT(ease(Easing::InOutExpo, 0.9), 0.99);
}

TEST(Tweens, CancelLeavesTheObjectWhereItStandsAndARemovedOrDestroyedObjectStops) {
    Clock c;
    auto o = std::make_shared<DisplayObject>();
    TweenId id = c.t.to(o, TweenTarget{.y = 200.0f}, 1000, Easing::Linear);
    c.to(0);
    c.to(500);
    c.t.cancel(id);
    c.to(1000);
    // 500 of 1000 ms brought y to 100; cancelling neither finishes the move nor takes it back.
    EXPECT_FLOAT_EQ(o->y, 100.0f);

    auto gone = std::make_shared<DisplayObject>();
    bool completed = false;
    c.t.to(gone, TweenTarget{.x = 5.0f}, 100, Easing::Linear, [&] { completed = true; });
    // This was the last owner: a tween does not keep its object alive, and one whose object has
    // gone is dropped without its completion call.
    gone.reset();
    c.to(2000);
    EXPECT_FALSE(completed);
    EXPECT_EQ(c.t.count(), 0u);

    auto layer = std::make_shared<Group>();
    auto removed = layer->insert(std::make_shared<DisplayObject>());
    c.t.to(removed, TweenTarget{.x = 5.0f}, 100, Easing::Linear, [&] { completed = true; });
    // The object itself lives on through the local pointer, so being taken out of its group is
    // what stops the tween. Having no parent is not enough: the first object here never had one
    // and moved.
    layer->clear();
    c.to(3000);
    EXPECT_FALSE(completed) << "taken out of the tree, it is not finished";
    EXPECT_FLOAT_EQ(removed->x, 0.0f);
    EXPECT_EQ(c.t.count(), 0u);
}

TEST(Tweens, BlinkFadesOutAndInOncePerPeriodAndDissolveSwapsFaces) {
    Clock c;
    auto o = std::make_shared<DisplayObject>();
    TweenId b = c.t.blink(o, 3000);
    c.to(0);
    c.to(1500);
    EXPECT_NEAR(o->alpha, 0.0f, 1e-3);
    c.to(3000);
    EXPECT_NEAR(o->alpha, 1.0f, 1e-3);
    // Cancelled at the end of a period, where the object is fully visible again.
    c.t.cancel(b);

    auto red = std::make_shared<DisplayObject>(), blue = std::make_shared<DisplayObject>();
    blue->visible = false;
    c.t.dissolve(red, blue, 500, 0);
    // The dissolve began at 3000, so this is half of its 500 ms. The hidden face is made visible
    // at the start and the old one hidden only at the end.
    c.to(3250);
    EXPECT_TRUE(blue->visible);
    EXPECT_NEAR(blue->alpha, 0.5f, 1e-3);
    c.to(3500);
    EXPECT_FALSE(red->visible);
    EXPECT_FLOAT_EQ(blue->alpha, 1.0f);
}

// Each service hands out its own kind of id: a timer's id given to the tweens, or a tween's to the input,
// is a compile error rather than the end of some other task that happens to share the number.
template <class Service, class Id>
concept CancelsWith = requires(Service& s, Id id) {
    s.cancel(id);
};
// The matching pairs are checked too; without them the refusals below would also pass if cancel
// did not exist at all.
static_assert(CancelsWith<Scheduler, TimerId> && CancelsWith<Tweens, TweenId>);
static_assert(!CancelsWith<Scheduler, TweenId> && !CancelsWith<Tweens, TimerId>);
// Nor does a bare number turn into an id by itself.
static_assert(!std::is_convertible_v<TimerId, TweenId> && !std::is_convertible_v<std::uint64_t, TimerId>);

TEST(Tweens, ASequenceRunsItsLegsInTurnAndCompletesOnceAtTheEnd) {
    Clock c;
    auto o = std::make_shared<DisplayObject>();
    int completions = 0;
    // The legs take 1000 and then 500 ms, so the second runs from 1000 to 1500 and y is at 25 of
    // 50 at 1250.
    c.t.sequence(o, {{TweenTarget{.x = 100.0f}, 1000}, {TweenTarget{.y = 50.0f}, 500}},
                 [&] { ++completions; });
    c.to(0);
    c.to(500);
    EXPECT_FLOAT_EQ(o->x, 50.0f);
    EXPECT_FLOAT_EQ(o->y, 0.0f) << "the second leg waits for the first";
    c.to(1000);
    EXPECT_FLOAT_EQ(o->x, 100.0f);
    EXPECT_EQ(completions, 0) << "the first leg's end is not the sequence's";
    c.to(1250);
    EXPECT_FLOAT_EQ(o->x, 100.0f);
    EXPECT_FLOAT_EQ(o->y, 25.0f);
    c.to(1500);
    EXPECT_FLOAT_EQ(o->y, 50.0f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(c.t.count(), 0u);
}

TEST(Tweens, OneIdCancelsWhatIsLeftOfASequence) {
    Clock c;
    auto o = std::make_shared<DisplayObject>();
    bool completed = false;
    TweenId id = c.t.sequence(o, {{TweenTarget{.x = 100.0f}, 100}, {TweenTarget{.x = 0.0f}, 100}},
                              [&] { completed = true; });
    c.to(0);
    c.to(100);
    c.to(150);
    // The second leg is under way by now, and the id handed out at the start still stops it.
    c.t.cancel(id);
    // Compared with wherever it stood, so the check does not depend on the easing; running on
    // would have brought x to 0.
    const float stopped = o->x;
    c.to(1000);
    EXPECT_FLOAT_EQ(o->x, stopped);
    EXPECT_FALSE(completed);
}
