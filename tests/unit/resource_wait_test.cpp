// A screen change whose new screen's files are still arriving (the web's resource folder comes over the
// network) holds at its start behind a small progress bar, and runs as usual once they are there. The
// headless files port stands in for the browser's count of files on their way; the browser tests walk
// the real one.
#include <gtest/gtest.h>

#include "support/harness.h"

using namespace wordlark::testing;
using namespace engine;

namespace {

struct Still : Scene {
    using Scene::Scene;
};

struct WaitFixture : ::testing::Test {
    Harness h{HarnessOptions{.start = false}};
    SceneManager& sm = h.eng().scenes;
    LoadingIndicator& bar = h.eng().loadingIndicator;
    void SetUp() override {
        for (const char* n : {"a", "b"})
            sm.registerScene(n, [](Engine& e) { return std::make_unique<Still>(e); });
        sm.gotoScene("a");
    }
    void slideToB(int arriving) {
        h.files().arriving = arriving;
        sm.gotoScene("b", {Transition::SlideLeft, 100, {}});
    }
};

}  // namespace

TEST_F(WaitFixture, HoldsAtItsStartWhileFilesArriveThenRunsItsWholeLength) {
    slideToB(4);
    h.advance(1000);
    EXPECT_TRUE(sm.transitioning());
    EXPECT_TRUE(sm.waitingForResources());
    EXPECT_FLOAT_EQ(sm.find("a")->view().x, 0.0f) << "the old screen stays where it was";
    EXPECT_FLOAT_EQ(sm.find("b")->view().x, 320.0f) << "the new one has not moved in";
    EXPECT_TRUE(bar.shown());
    EXPECT_FLOAT_EQ(bar.progress(), 0.0f);

    h.files().arriving = 1;
    h.frames(1);
    EXPECT_FLOAT_EQ(bar.progress(), 0.75f);

    h.files().arriving = 0;
    h.frames(1);
    EXPECT_FALSE(bar.shown());
    EXPECT_TRUE(sm.transitioning()) << "the slide starts now, not where it would have ended";
    h.advance(80);
    EXPECT_TRUE(sm.transitioning());
    EXPECT_GT(sm.find("b")->view().x, 0.0f);
    h.advance(40);
    EXPECT_FALSE(sm.transitioning());
    EXPECT_EQ(sm.currentName(), "b");
}

TEST_F(WaitFixture, QuickLoadsShowNoBarAndCostTheTransitionNothing) {
    struct Case {
        int arriving;
        double arrivedAfterMs;  // 0: there by the first frame
        bool barSeen;
    };
    for (const Case c : {Case{0, 0, false}, Case{3, 0, false}, Case{3, 100, false}, Case{3, 400, true}}) {
        SCOPED_TRACE(testing::Message() << c.arriving << " files, there after " << c.arrivedAfterMs << " ms");
        sm.gotoScene("a");
        h.frames(1);
        slideToB(c.arriving);
        if (c.arrivedAfterMs == 0) h.files().arriving = 0;
        bool seen = false;
        for (double t = 0; t < c.arrivedAfterMs; t += Harness::kFrameMs) {
            h.frames(1);
            seen = seen || bar.shown();
        }
        h.files().arriving = 0;
        const double from = h.now();
        ASSERT_TRUE(h.waitForScene("b"));
        EXPECT_EQ(seen, c.barSeen);
        // The slide itself always takes its 100 ms, counted from when the files were there.
        EXPECT_NEAR(h.now() - from, 100, 2 * Harness::kFrameMs);
    }
}

TEST_F(WaitFixture, FilesThatNeverComeDoNotKeepTheChildWaitingForever) {
    slideToB(2);
    h.advance(SceneManager::kResourceWaitLimitMs - 100);
    EXPECT_TRUE(sm.waitingForResources());
    h.advance(300);
    EXPECT_TRUE(h.waitForScene("b"));
    EXPECT_TRUE(h.consoleHas("the next screen's files are late; it is shown without them"));
}

// The whole app: the menu's animals button while the grid's pictures are on their way. The child sees
// the menu with the bar over it, its buttons do nothing meanwhile, and the grid comes once they are there.
TEST(ResourceWaitApp, TheMenuWaitsBehindTheBarForTheGridsPictures) {
    Harness h({.seed = 7});
    h.start();
    ASSERT_TRUE(h.waitForScene("scene_play"));
    h.files().arriving = 29;
    h.tap(160 - 90, 120);
    h.advance(500);
    EXPECT_EQ(h.scene(), "scr_animals_list");
    EXPECT_TRUE(h.eng().scenes.waitingForResources());
    EXPECT_TRUE(h.eng().loadingIndicator.shown());
    EXPECT_TRUE(h.shows("images/bg.png")) << "the menu stays on screen";
    EXPECT_TRUE(h.shot(std::string(WORDLARK_BINARY_DIR) + "/resource_wait.png"));
    h.tap(160, 120);  // the fruit button: touches wait with the screen change
    h.files().arriving = 0;
    ASSERT_TRUE(h.waitForScene("scr_animals_list"));
    EXPECT_FALSE(h.eng().loadingIndicator.shown());
    h.advance(500);
    EXPECT_EQ(h.scene(), "scr_animals_list");
}
