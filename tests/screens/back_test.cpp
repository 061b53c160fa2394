// The platform's Back (a browser's Back, Android's back key, Escape on a keyboard): on every screen it does
// what that screen's home button does, when the button would; at the main menu it is left to the platform,
// which then leaves the app.
#include <gtest/gtest.h>

#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

constexpr float W = 320, H = 512;  // the harness's default device

struct Spot {
    float x, y;
};
const Spot kMenuAnimals{W / 2 - 90, 120};
const Spot kMenuFruit{W / 2, 120};
const Spot kMenuFood{W / 2 + 90, 120};
const Spot kMenuHub{W / 2, H / 2 + 70};
const Spot kMenuPlayer{W - 60, H / 2 + 120};
const Spot kGridFirstCell{40, 110};

void open(Harness& h, Spot s, const std::string& screen) {
    h.tap(s.x, s.y);
    ASSERT_TRUE(h.waitForScene(screen)) << "now on " << h.scene();
}

}  // namespace

TEST(Back, EveryMenuScreenGoesBackToTheMenuAsItsHomeButtonDoes) {
    Harness h;
    ASSERT_TRUE(h.waitForScene("scene_play"));
    EXPECT_FALSE(h.backTaken()) << "the menu leaves Back to the platform";
    h.back();
    h.advance(300);
    EXPECT_EQ(h.scene(), "scene_play");

    struct Case {
        Spot from;
        const char* screen;
    };
    const Case cases[] = {{kMenuAnimals, "scr_animals_list"},
                          {kMenuFruit, "scr_fruit_list"},
                          {kMenuFood, "scr_food_list"},
                          {kMenuHub, "scr_voc_olympic"},
                          {kMenuPlayer, "scr_playerinfo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        open(h, c.from, c.screen);
        EXPECT_TRUE(h.backTaken());
        h.back();
        EXPECT_TRUE(h.waitForScene("scene_play")) << "now on " << h.scene();
        EXPECT_FALSE(h.backTaken());
    }
    // The hub's home button also ends the hub: so does Back.
    EXPECT_FALSE(h.eng().scenes.exists("scr_voc_olympic"));
}

TEST(Back, ACardWaitsForItsWordAsItsHomeButtonDoesThenGoesToItsGrid) {
    Harness h;
    ASSERT_TRUE(h.waitForScene("scene_play"));
    open(h, kMenuAnimals, "scr_animals_list");
    open(h, kGridFirstCell, "scr_vocabulary");
    // Until the card has said its word, its home button does nothing, and neither does Back; the screen
    // still takes Back, so the platform does not leave the app either.
    h.back();
    h.advance(300);
    EXPECT_EQ(h.scene(), "scr_vocabulary");
    EXPECT_TRUE(h.backTaken());
    int presses = 1;
    while (h.scene() == "scr_vocabulary" && presses < 100) {
        h.advance(100);
        h.back();
        ++presses;
    }
    EXPECT_TRUE(h.waitForScene("scr_animals_list")) << "now on " << h.scene();
    EXPECT_GT(presses, 2) << "Back went before the card was ready";
    h.back();
    EXPECT_TRUE(h.waitForScene("scene_play"));
}

TEST(Back, NothingDuringAScreenChangeOrUnderSomethingCoveringTheApp) {
    Harness h;
    ASSERT_TRUE(h.waitForScene("scene_play"));
    open(h, kMenuAnimals, "scr_animals_list");
    // A screen change under way takes no touches, and no Back.
    h.eng().scenes.gotoScene("scr_fruit_list", {engine::Transition::SlideLeft, 500, {}});
    h.frames(2);
    ASSERT_TRUE(h.eng().scenes.transitioning());
    h.back();
    EXPECT_TRUE(h.waitForScene("scr_fruit_list"));
    h.advance(300);
    EXPECT_EQ(h.scene(), "scr_fruit_list");
    // A full-screen advert holds every key; Back too.
    bool covered = true;
    h.eng().input.keysHeld = [&covered] { return covered; };
    h.back();
    h.advance(300);
    EXPECT_EQ(h.scene(), "scr_fruit_list");
    covered = false;
    h.back();
    EXPECT_TRUE(h.waitForScene("scene_play"));
    h.eng().input.keysHeld = nullptr;
}
