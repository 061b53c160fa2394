// Scene lifecycle order, transitions, hidden-scene removal, and touch delivery (hit order, consumed flag,
// focus, unconsumed-touch listeners).
#include <gtest/gtest.h>

#include "engine/widgets/image_button.h"
#include "support/harness.h"

using namespace wordlark::testing;
using namespace engine;

namespace {

// Writes one line per lifecycle call, such as "a show will", into a log shared by all scenes of a
// test, so that the order between two scenes can be checked as well as the order within one.
struct Probe : Scene {
    Probe(Engine& e, std::vector<std::string>& log) : Scene(e), log(log) {}
    void create(const SceneParams&) override { log.push_back(name() + " create"); }
    void show(Phase p, const SceneParams&) override {
        log.push_back(name() + (p == Phase::Will ? " show will" : " show did"));
    }
    void hide(Phase p) override { log.push_back(name() + (p == Phase::Will ? " hide will" : " hide did")); }
    void destroy() override { log.push_back(name() + " destroy"); }
    std::vector<std::string>& log;
};

struct SceneFixture : ::testing::Test {
    std::vector<std::string> log;  // outlives the harness, whose scenes write to it when destroyed
    Harness h{HarnessOptions{.start = false}};
    void SetUp() override {
        // The factories only run when a scene has to be created, so "create" lines in the log
        // count how often that happened. Each scene gets a reference to the fixture's log.
        for (const char* n : {"a", "b", "c"})
            h.eng().scenes.registerScene(n, [this](Engine& e) { return std::make_unique<Probe>(e, log); });
    }
};

}  // namespace

// A change without a transition completes inside gotoScene, which is why "a show did" comes before
// "b create". With a slide, both "will" calls come at once and both "did" calls wait for its end.
TEST_F(SceneFixture, LifecycleOrderAroundASlide) {
    auto& sm = h.eng().scenes;
    sm.gotoScene("a");
    sm.gotoScene("b", {Transition::SlideLeft, 100, {}});
    EXPECT_EQ(log, (std::vector<std::string>{"a create", "a show will", "a show did", "b create",
                                             "a hide will", "b show will"}));
    EXPECT_TRUE(sm.transitioning());
    // 50 of the 100 ms: the new scene is somewhere between its start at 320 and its place at 0.
    h.advance(50);
    float x = sm.find("b")->view().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 320.0f);
    h.advance(60);
    EXPECT_FALSE(sm.transitioning());
    EXPECT_EQ(log.back(), "b show did");
    // The old scene hears that it is hidden before the new one hears that it is shown.
    EXPECT_EQ(log[log.size() - 2], "a hide did");
    EXPECT_FALSE(sm.find("a")->view().visible);
    EXPECT_FLOAT_EQ(sm.find("b")->view().x, 0.0f);
}

TEST_F(SceneFixture, HiddenScenesSurviveUntilRemovedAndComeBackWithoutCreate) {
    auto& sm = h.eng().scenes;
    sm.gotoScene("a");
    sm.gotoScene("b");
    // Drops the first creation of "a", so the count below sees only what the return to it does.
    log.clear();
    sm.gotoScene("a", {Transition::CrossFade, 250, {}});
    h.advance(300);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a create"), 0);  // shown again, not created
    sm.gotoScene("c");
    // By now "c" is current and both others are hidden, so one call destroys the two of them.
    sm.removeHidden();
    EXPECT_FALSE(sm.exists("a"));
    EXPECT_FALSE(sm.exists("b"));
    EXPECT_TRUE(sm.exists("c"));
    EXPECT_NE(std::find(log.begin(), log.end(), "a destroy"), log.end());
}

// The removal is asked for in the "will" phase, when the outgoing scene is still visible. It has
// to be remembered and carried out when the slide ends, not at once and not forgotten.
TEST_F(SceneFixture, RemovingHiddenScenesWhileShowingAlsoRemovesTheOutgoingOne) {
    auto& sm = h.eng().scenes;
    sm.registerScene("asks", [this](Engine& e) {
        struct Asks : Probe {
            using Probe::Probe;
            void show(Phase p, const SceneParams& params) override {
                // Logs through the base first, so the hook's own line stands before whatever the
                // removal writes.
                Probe::show(p, params);
                if (p == Phase::Will) eng.scenes.removeHidden();
            }
        };
        return std::make_unique<Asks>(e, log);
    });
    sm.gotoScene("a");
    sm.gotoScene("asks", {Transition::SlideLeft, 100, {}});
    EXPECT_TRUE(sm.exists("a"));  // still sliding out
    // 120 ms is past the end of the 100 ms slide, where the postponed removal takes place.
    h.advance(120);
    EXPECT_FALSE(sm.exists("a"));
    sm.gotoScene("a", {Transition::SlideLeft, 100, {}});
    h.advance(120);
    EXPECT_EQ(std::count(log.begin(), log.end(), "a create"), 2);  // created anew
}

// The awkward case: the scene being gone to exists but is hidden, and the outgoing scene's hide
// hook removes hidden scenes. The target is destroyed in the middle of the change and has to be
// created again before it is shown; a pointer to it taken before the hook would dangle.
TEST_F(SceneFixture, RemovingHiddenScenesWhileHidingAlsoRemovesTheHiddenSceneBeingGoneTo) {
    auto& sm = h.eng().scenes;
    sm.registerScene("asks", [this](Engine& e) {
        struct Asks : Probe {
            using Probe::Probe;
            void hide(Phase p) override {
                Probe::hide(p);
                if (p == Phase::Will) eng.scenes.removeHidden();
            }
        };
        return std::make_unique<Asks>(e, log);
    });
    sm.gotoScene("a");
    sm.gotoScene("asks", {Transition::SlideLeft, 100, {}});
    h.advance(120);
    ASSERT_TRUE(sm.exists("a"));  // hidden, kept so far
    // From here the log holds only the second change, so its lines can be compared as a whole.
    log.clear();
    sm.gotoScene("a", {Transition::SlideLeft, 100, {}});
    // "a destroy" comes between the hide hook and "a create": the target is looked up or made
    // after the hook has run. The "did" lines are absent because the slide has only begun.
    EXPECT_EQ(log, (std::vector<std::string>{"asks hide will", "a destroy", "a create", "a show will"}));
    h.advance(120);
    EXPECT_EQ(sm.currentName(), "a");
    auto names = sm.existing();
    // The destroyed instance must not stay listed beside its replacement.
    EXPECT_EQ(std::count(names.begin(), names.end(), "a"), 1);
    EXPECT_TRUE(sm.find("a")->view().visible);
    EXPECT_FALSE(sm.exists("asks"));  // its own removal of hidden screens took it once it had slid out
}

TEST_F(SceneFixture, RemovingTheOutgoingSceneWaitsForTheTransition) {
    auto& sm = h.eng().scenes;
    sm.gotoScene("a");
    sm.gotoScene("b", {Transition::SlideLeft, 100, {}});
    // Asked for by name this time, while "a" is still sliding out; it stays until the slide no
    // longer needs it.
    sm.removeScene("a");
    EXPECT_TRUE(sm.exists("a"));
    h.advance(120);
    EXPECT_FALSE(sm.exists("a"));
    EXPECT_EQ(sm.currentName(), "b");
}

// The timer is tied to the scene by the owner passed to the clock. The scene is destroyed before
// the 100 ms are up, so running on to 200 ms must not call it.
TEST_F(SceneFixture, DestroyCancelsTheScenesTimers) {
    auto& sm = h.eng().scenes;
    sm.gotoScene("a");
    int fired = 0;
    h.eng().clock.after(
        100, [&] { ++fired; }, sm.find("a")->owner());
    sm.gotoScene("b");
    sm.removeHidden();
    h.advance(200);
    EXPECT_EQ(fired, 0);
}

// The group is added after "below" and so lies over it. A touch goes to the topmost object first,
// then to the group holding it, then to what lies underneath, until a handler returns true.
// Listeners hear it only if no handler did.
TEST(Input, TopmostFirstConsumedStopsAndUnconsumedGoesToListeners) {
    Harness h{HarnessOptions{.start = false}};
    auto& e = h.eng();
    auto& layer = *e.stage.overlay;
    std::vector<std::string> got;
    auto below = e.newRect(layer, 100, 100, 50, 50);
    below->onTouch = [&](const TouchEvent&) {
        got.push_back("below");
        return true;
    };
    auto group = e.newGroup(layer);
    group->onTouch = [&](const TouchEvent&) {
        got.push_back("group");
        return false;
    };
    auto above = e.newRect(*group, 100, 100, 50, 50);
    above->onTouch = [&](const TouchEvent&) {
        got.push_back("above");
        return false;
    };
    int unconsumed = 0;
    e.input.addUnconsumedListener([&](const TouchEvent&) { ++unconsumed; });

    h.press(100, 100);
    EXPECT_EQ(got, (std::vector<std::string>{"above", "group", "below"}));
    EXPECT_EQ(unconsumed, 0);

    got.clear();
    h.press(10, 10);  // nothing there
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(unconsumed, 1);

    // Hidden and fully transparent objects are not touched, unless hit-testable.
    below->visible = false;
    // The group gets nothing either: it is reached through a child that is hit, and its only child
    // now is not.
    above->alpha = 0;
    got.clear();
    h.press(100, 100);
    EXPECT_EQ(got, (std::vector<std::string>{}));
    // The flag outweighs zero alpha. "below" stays out of it, being invisible and without the
    // flag.
    above->hitTestable = true;
    h.press(100, 100);
    EXPECT_EQ(got, (std::vector<std::string>{"above", "group"}));
}

TEST(Input, FocusGetsEveryPhaseAndButtonsActOnReleaseInside) {
    Harness h{HarnessOptions{.start = false}};
    auto& e = h.eng();
    int released = 0, pressed = 0;
    ImageButton::Options o;
    o.picture = "button/btn_home.png";
    o.pressedPicture = "button/btn_home_ovr.png";
    o.width = 60;
    o.height = 60;
    o.onRelease = [&](ImageButton&) { ++released; };
    o.onPress = [&](ImageButton&) { ++pressed; };
    auto b = std::make_shared<ImageButton>(e.renderer, e.input, o);
    b->x = 100;
    b->y = 100;
    e.stage.overlay->insertObject(b);

    h.press(100, 100);
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(b->pressedImage()->visible);
    EXPECT_EQ(e.input.focus(), b.get());
    h.move(300, 300);  // focus keeps the touch; the pressed face goes while outside
    EXPECT_FALSE(b->pressedImage()->visible);
    // Letting go outside ends the focus without calling onRelease.
    h.release(300, 300);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(e.input.focus(), nullptr);

    // Begins and ends 10 units off the button's position each way, within its 60 x 60 face, so
    // this one counts.
    h.tap(110, 90);
    EXPECT_EQ(released, 1);
}

// Only the object that took a touch's beginning consumes the rest of it: a stroke that began where no
// object took it reaches the listeners in every phase, wherever it moves and ends, and a button it passes
// over or ends on neither acts nor looks pressed.
TEST(Input, AStrokeTheListenersBeganIsTheirsToTheEndAndButtonsItCrossesStayIdle) {
    Harness h{HarnessOptions{.start = false}};
    auto& e = h.eng();
    int released = 0;
    ImageButton::Options o;
    o.picture = "button/btn_home.png";
    o.pressedPicture = "button/btn_home_ovr.png";
    o.width = o.height = 60;
    o.onRelease = [&](ImageButton&) { ++released; };
    auto b = std::make_shared<ImageButton>(e.renderer, e.input, o);
    b->x = b->y = 100;
    e.stage.overlay->insertObject(b);
    auto wall = e.newRect(*e.stage.overlay, 250, 100, 60, 60);  // swallows every touch that reaches it
    wall->onTouch = [](const TouchEvent&) { return true; };
    std::vector<std::string> heard;
    e.input.addUnconsumedListener([&](const TouchEvent& t) { heard.push_back(phaseName(t.phase)); });

    // The first two strokes begin on empty ground and are heard in full; the last two begin on an
    // object that takes them, and nothing is heard even after they leave it. "moved" appears twice
    // because the loop moves to the midpoint and then to the end.
    struct Case {
        const char* what;
        float x1, y1, x2, y2;
        std::vector<std::string> heard;
    } cases[] = {
        {"ends on the button", 10, 100, 100, 100, {"began", "moved", "moved", "ended"}},
        {"ends on an object that swallows touches", 10, 100, 250, 100, {"began", "moved", "moved", "ended"}},
        {"begins on the button", 100, 100, 10, 100, {}},
        {"begins on the swallowing object", 250, 100, 10, 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        h.press(c.x1, c.y1);
        h.move((c.x1 + c.x2) / 2, c.y1);
        h.move(c.x2, c.y2);
        // Only the row that begins on the button, at x 100, may have it pressed here; for the
        // others the check is strict.
        EXPECT_FALSE(b->pressed() && c.x1 != 100);
        h.release(c.x2, c.y2);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(e.input.focus(), nullptr);
    }
    // Holds over all rows: the one stroke that began on the button ended at x 10, outside it.
    EXPECT_EQ(released, 0);
    EXPECT_FALSE(b->pressedImage()->visible);
}

// A stroke the listeners began that ends while a screen transition drops touches still ends for them.
TEST_F(SceneFixture, AStrokeEndingDuringATransitionStillEndsForTheListeners) {
    auto& e = h.eng();
    std::vector<std::string> heard;
    e.input.addUnconsumedListener([&](const TouchEvent& t) { heard.push_back(phaseName(t.phase)); });
    e.scenes.gotoScene("a");
    // Begins before the transition and on no object, so the stroke belongs to the listeners.
    h.press(10, 10);
    e.scenes.gotoScene("b", {Transition::SlideLeft, 100, {}});
    h.move(50, 10);
    h.release(90, 10);
    h.press(10, 10);  // a stroke begun during the transition is nobody's
    h.release(90, 10);
    // Makes sure the transition outlasted both strokes; otherwise the second could have been heard
    // for an ordinary reason.
    ASSERT_TRUE(e.scenes.transitioning());
    // A single "cancelled" stands for the dropped move and release, so a listener that began
    // something on "began" still gets an end to it.
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "cancelled"}));
}
