// What a screen starts ends with it: timers, tweens, listeners and its particle system end when the screen
// has hidden or is destroyed; a late answer finds the screen gone; a touch held when a transition starts
// gets a cancel; a tween whose object left the tree never calls back.
#include <gtest/gtest.h>

#include "engine/widgets/image_button.h"
#include "support/harness.h"

using namespace wordlark::testing;
using namespace engine;

namespace {

struct Blank : Scene {
    using Scene::Scene;
};

struct OwnershipFixture : ::testing::Test {
    Harness h{HarnessOptions{.start = false}};
    SceneManager& sm() { return h.eng().scenes; }
    void SetUp() override {
        for (const char* n : {"a", "b"})
            sm().registerScene(n, [](Engine& e) { return std::make_unique<Blank>(e); });
    }
    // "a" shown, then a slide to "b" of 100 ms; returns "a".
    Scene& slideFromAToB(const std::function<void(Scene&)>& startInA) {
        sm().gotoScene("a");
        Scene& a = *sm().find("a");
        startInA(a);
        sm().gotoScene("b", {Transition::SlideLeft, 100, {}});
        return a;
    }
};

}  // namespace

TEST_F(OwnershipFixture, AHiddenScreenKeepsNothingRunning) {
    int timerRuns = 0, frameRuns = 0, touchesHeard = 0, keysHeard = 0;
    bool tweenDone = false;
    auto dot = std::make_shared<DisplayObject>();
    Scene& a = slideFromAToB([&](Scene& s) {
        h.eng().clock.every(
            10, 0, [&] { ++timerRuns; }, s.owner());
        h.eng().clock.onFrame([&](double, double) { ++frameRuns; }, s.owner());
        h.eng().tweens.to(
            dot, TweenTarget{.x = 100.0f}, 1000, Easing::Linear, [&] { tweenDone = true; }, s.owner());
        h.eng().input.addUnconsumedListener([&](const TouchEvent&) { ++touchesHeard; }, s.owner());
        h.eng().input.addKeyListener([&](const KeyEvent&) { return ++keysHeard, true; }, s.owner());
        s.particles().definePreset("spark", {});
        s.particles().createEmitter("fountain", 10, 10, 0, true);
        s.particles().attach("fountain", "spark", 100, 99999, 0);
        s.particles().start("fountain");
    });
    h.advance(50);  // during the slide the old screen still runs
    EXPECT_GT(timerRuns, 0);
    EXPECT_GT(a.particles().liveParticles(), 0u);
    h.advance(100);
    ASSERT_FALSE(sm().transitioning());
    ASSERT_TRUE(sm().exists("a")) << "hidden, not removed";
    const int timersThen = timerRuns, framesThen = frameRuns;
    h.advance(2000);
    h.tap(5, 5);
    h.key("a");
    EXPECT_EQ(timerRuns, timersThen);
    EXPECT_EQ(frameRuns, framesThen);
    EXPECT_FALSE(tweenDone);
    EXPECT_EQ(touchesHeard, 0);
    EXPECT_EQ(keysHeard, 0);
    EXPECT_EQ(h.eng().input.unconsumedListenerCount(), 0u);
    EXPECT_EQ(h.eng().input.keyListenerCount(), 0u);
    EXPECT_EQ(a.particles().emitterCount(), 0u) << "the emitter of a hidden screen is gone";
    EXPECT_EQ(a.particles().presetCount(), 0u);
    EXPECT_EQ(a.particles().liveParticles(), 0u);
}

// The reason screens used to guard their leave steps: ending one screen's particles must not touch the
// particles the next screen has set up meanwhile.
TEST_F(OwnershipFixture, EndingOneScreensParticlesLeavesTheNextScreensAlone) {
    slideFromAToB([](Scene& s) { s.particles().createEmitter("E1", 0, 0, 0, true); });
    Scene& b = *sm().find("b");
    b.particles().definePreset("spark", {});
    b.particles().createEmitter("E1", 50, 50, 0, true);  // the same name, in the other screen's system
    h.advance(200);
    sm().removeHidden();
    ASSERT_FALSE(sm().exists("a"));
    EXPECT_TRUE(b.particles().hasEmitter("E1"));
    EXPECT_TRUE(b.particles().hasPreset("spark"));
    EXPECT_EQ(h.eng().stage.particles->numChildren(), 1u)
        << "the removed screen's system left the particle layer";
}

TEST_F(OwnershipFixture, ALateAnswerFindsTheScreenGoneAndTakesTheLateWay) {
    std::vector<std::string> heard;
    std::function<void(int)> answer;
    slideFromAToB([&](Scene& s) {
        answer = s.whileOwned([&](int n) { heard.push_back("shown " + std::to_string(n)); },
                              [&](int n) { heard.push_back("late " + std::to_string(n)); });
    });
    answer(1);  // during the slide: the screen still owns what it started
    h.advance(200);
    answer(2);
    sm().gotoScene("a");  // shown again: an answer asked for before it hid is still late
    answer(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"shown 1", "late 2", "late 3"}));
}

TEST_F(OwnershipFixture, ATouchHeldWhenATransitionStartsIsCancelled) {
    sm().gotoScene("a");
    Scene& a = *sm().find("a");
    std::vector<TouchPhase> phases;
    auto held = std::make_shared<RectShape>(100, 100);
    held->x = 160;
    held->y = 240;
    held->onTouch = [&](const TouchEvent& e) {
        phases.push_back(e.phase);
        if (e.phase == TouchPhase::Began) h.eng().input.setFocus(held.get(), e.id);
        return true;
    };
    a.view().insertObject(held);
    h.press(160, 240);
    h.move(170, 250);
    sm().gotoScene("b", {Transition::SlideLeft, 100, {}});
    ASSERT_EQ(phases.size(), 3u);
    EXPECT_EQ(phases.back(), TouchPhase::Cancelled);
    EXPECT_EQ(h.eng().input.focus(), nullptr);
    h.advance(200);
    h.release(170, 250);  // the finger lifts on the new screen
    EXPECT_EQ(phases.size(), 3u) << "the old holder hears nothing more";
}

// A button that starts a transition when pressed down hears its cancel after its press handler returns.
TEST_F(OwnershipFixture, AButtonThatGoesToAnotherScreenOnPressIsCancelledAfterThePress) {
    sm().gotoScene("a");
    std::vector<std::string> events;
    ImageButton::Options o;
    o.picture = "button/btn_home.png";
    o.width = o.height = 60;
    o.onEvent = [&](ImageButton&, const TouchEvent& e) { events.push_back(phaseName(e.phase)); };
    o.onPress = [&](ImageButton&) {
        events.push_back("press");
        sm().gotoScene("b", {Transition::SlideLeft, 100, {}});
    };
    o.onRelease = [&](ImageButton&) { events.push_back("release"); };
    auto button = std::make_shared<ImageButton>(h.eng().renderer, h.eng().input, std::move(o));
    button->x = 100;
    button->y = 100;
    sm().find("a")->view().insertObject(button);
    h.press(100, 100);
    EXPECT_EQ(events, (std::vector<std::string>{"began", "press", "cancelled"}));
    h.advance(200);
    h.release(100, 100);
    EXPECT_EQ(events.back(), "cancelled") << "no release after the screen has gone";
}

TEST(Tweens, AnObjectTakenOutOfTheTreeStopsWithoutItsCompletion) {
    Scheduler clock;
    Tweens tweens{clock};
    auto group = std::make_shared<Group>();
    auto dot = group->insert(std::make_shared<DisplayObject>());
    bool completed = false;
    tweens.to(dot, TweenTarget{.x = 100.0f}, 1000, Easing::Linear, [&] { completed = true; });
    for (double t : {0.0, 500.0}) {
        clock.setNow(t);
        tweens.advance();
    }
    dot->removeSelf();  // the object lives on (held here), out of the tree
    for (double t : {700.0, 2000.0}) {
        clock.setNow(t);
        tweens.advance();
    }
    EXPECT_FALSE(completed);
    EXPECT_FLOAT_EQ(dot->x, 50.0f) << "it stays where it stood";
    EXPECT_EQ(tweens.count(), 0u);
}
