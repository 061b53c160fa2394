// The house advert provider of the windowed program, run headless: init and loaded events through the
// frame loop, the banner at the top over every screen, the interstitial over a touch-swallowing backdrop
// with its close button, test mode, and missing pictures.
#include <gtest/gtest.h>

#include "app/house_ads.h"
#include "support/fixtures.h"
#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;

namespace {

constexpr float W = 320, H = 512;
constexpr const char* kBanner = "ads/banner.png";
constexpr const char* kInterstitial = "ads/interstitial.png";
constexpr const char* kClose = "ads/close.png";

// The app as the windowed program builds it, with the house adverts, but headless.
struct HouseRun {
    TempDir root;
    std::unique_ptr<Platform> platform;
    std::vector<engine::AdEvent> events;

    explicit HouseRun(bool testMode = false, std::string resources = Harness::sourceDir() + "/assets",
                      bool adsEnabled = true) {
        PlatformOptions po;
        po.backend = "headless";
        po.system.model = "Desktop";
        po.system.pixelWidth = 640;
        po.system.pixelHeight = 1024;
        po.system.languagePreference = "en-US";
        po.settings.documentsDir = root.path() + "/documents";
        po.settings.temporaryDir = root.path() + "/temporary";
        po.settings.resourceDir = std::move(resources);
        po.settings.adsTestMode = testMode;
        po.settings.adsEnabled = adsEnabled;
        po.fakeHttp = true;
        po.fakeAds = false;
        po.seed = 1;
        po.echoConsole = false;
        platform = std::make_unique<Platform>(po);
        platform->app().onAdEvent = [this](const engine::AdEvent& e) { events.push_back(e); };
        platform->start();
        frames(1);
    }
    HouseAds& ads() { return dynamic_cast<HouseAds&>(platform->engine().ads); }
    engine::Engine& eng() { return platform->engine(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) platform->frame(Harness::kFrameMs);
    }
    void touch(engine::TouchPhase p, float x, float y) { platform->frame(Harness::kFrameMs, {{p, x, y}}); }
    void tap(float x, float y) {
        touch(engine::TouchPhase::Began, x, y);
        touch(engine::TouchPhase::Ended, x, y);
    }
    void settle() {
        for (int i = 0; i < 60 && eng().scenes.transitioning(); ++i) frames(1);
    }
    engine::DisplayObject* inAdverts(const std::string& picture) {
        engine::DisplayObject* found = nullptr;
        eng().stage.ads->forEach([&](engine::DisplayObject& o) {
            auto* img = dynamic_cast<engine::Image*>(&o);
            if (img && img->picture() == picture && o.effectivelyVisible()) found = &o;
        });
        return found;
    }
    std::vector<std::string> phases(const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.kind == kind) out.push_back(e.phase);
        return out;
    }
    bool consoleHas(const std::string& line) { return eng().console.contains(line); }
};

engine::Vec2 centreOf(const engine::DisplayObject& o) { return o.worldTransform().apply({0, 0}); }

}  // namespace

TEST(HouseAds, InitThenTheBannerLoadsAFewFramesLaterAndStaysAtTheTopOverEveryScreen) {
    HouseRun run;
    ASSERT_TRUE(run.ads().initialised());
    ASSERT_FALSE(run.events.empty());
    EXPECT_EQ(run.events.front().phase, "init");
    // Requested on init, not yet loaded: loading takes a few frames.
    EXPECT_FALSE(run.ads().isLoaded("banner"));
    EXPECT_EQ(run.inAdverts(kBanner), nullptr);
    run.frames(HouseAds::kLoadFrames + 1);
    EXPECT_TRUE(run.ads().isLoaded("banner"));
    EXPECT_TRUE(run.ads().isLoaded("interstitial"));
    EXPECT_EQ(run.phases("banner"), (std::vector<std::string>{"loaded", "shown"}));
    EXPECT_EQ(run.phases("interstitial"),
              (std::vector<std::string>{"loaded"}));  // shown only by the menu's rule
    auto* banner = run.inAdverts(kBanner);
    ASSERT_NE(banner, nullptr);
    EXPECT_FLOAT_EQ(banner->width, 320);
    EXPECT_FLOAT_EQ(banner->height, 50);
    auto c = centreOf(*banner);
    EXPECT_FLOAT_EQ(c.x, W / 2);
    EXPECT_FLOAT_EQ(c.y, 25);
    EXPECT_EQ(run.inAdverts(kInterstitial), nullptr);

    // Over the next screen too, and shown once however often it is asked for.
    run.ads().show("banner");
    run.eng().scenes.gotoScene("scr_fruit_list", {engine::Transition::SlideLeft, 100, {}});
    run.settle();
    ASSERT_NE(run.inAdverts(kBanner), nullptr);
    int banners = 0;
    run.eng().stage.ads->forEach([&](engine::DisplayObject& o) {
        if (auto* i = dynamic_cast<engine::Image*>(&o); i && i->picture() == kBanner) ++banners;
    });
    EXPECT_EQ(banners, 1);
    EXPECT_FALSE(run.eng().stage.ads->children().empty());
    EXPECT_EQ(run.eng().stage.root->children().back(), run.eng().stage.ads);  // over everything
}

TEST(HouseAds, TheInterstitialCoversTheAppSwallowsTouchesAndClosesWithItsButton) {
    HouseRun run;
    run.frames(HouseAds::kLoadFrames + 1);
    ASSERT_TRUE(run.ads().isLoaded("interstitial"));
    run.ads().show("interstitial");
    EXPECT_FALSE(run.ads().isLoaded("interstitial"));  // used up
    ASSERT_TRUE(run.ads().interstitialShowing());
    auto* picture = run.inAdverts(kInterstitial);
    ASSERT_NE(picture, nullptr);
    EXPECT_FLOAT_EQ(picture->width, 300);
    EXPECT_FLOAT_EQ(picture->height, 440);
    auto c = centreOf(*picture);
    EXPECT_FLOAT_EQ(c.x, W / 2);
    EXPECT_FLOAT_EQ(c.y, H / 2);
    auto* close = run.inAdverts(kClose);
    ASSERT_NE(close, nullptr);
    EXPECT_FLOAT_EQ(close->width, 40);
    EXPECT_FLOAT_EQ(close->height, 40);
    auto cc = centreOf(*close);
    EXPECT_GT(cc.x, W / 2 + 150 - 40);  // in the advert's top right corner
    EXPECT_LE(cc.x, W / 2 + 150 - 20);
    EXPECT_LT(cc.y, H / 2 - 220 + 40);
    EXPECT_GE(cc.y, H / 2 - 220 + 20);
    // Above the banner.
    const auto& layers = run.eng().stage.ads->children();
    EXPECT_EQ(layers.back().get(), picture->parent());

    // The menu's buttons and toggle under the backdrop get nothing: neither inside nor outside the advert.
    run.tap(W - 60, H - 40);     // the sound toggle, outside the advert picture
    run.tap(W / 2, H / 2 + 70);  // the quiz-hub button, under the advert picture
    run.frames(20);
    EXPECT_EQ(run.eng().scenes.currentName(), "scene_play");
    EXPECT_FALSE(run.eng().audio.paused(1));

    run.tap(cc.x, cc.y);
    EXPECT_FALSE(run.ads().interstitialShowing());
    EXPECT_EQ(run.inAdverts(kInterstitial), nullptr);
    EXPECT_EQ(run.phases("interstitial"), (std::vector<std::string>{"loaded", "shown", "closed"}));
    ASSERT_NE(run.inAdverts(kBanner), nullptr);  // the banner stays
    // The app is reachable again.
    run.tap(W - 60, H - 40);
    EXPECT_TRUE(run.eng().audio.paused(1));

    // A new request loads again a few frames later.
    run.ads().load("interstitial", "unit");
    run.frames(1);
    EXPECT_FALSE(run.ads().isLoaded("interstitial"));
    run.frames(HouseAds::kLoadFrames);
    EXPECT_TRUE(run.ads().isLoaded("interstitial"));
}

TEST(HouseAds, TheMenuShowsTheLoadedInterstitialOnAboutOnePressInThree) {
    HouseRun run;
    run.frames(HouseAds::kLoadFrames + 1);
    int shows = 0;
    for (int i = 0; i < 30; ++i) {
        if (!run.ads().isLoaded("interstitial")) run.frames(HouseAds::kLoadFrames + 1);
        run.tap(W / 2, 120);  // the fruit button
        if (run.ads().interstitialShowing()) {
            ++shows;
            EXPECT_EQ(run.eng().scenes.currentName(), "scr_fruit_list");  // navigated beneath the advert
            run.ads().closeInterstitial();
        }
        run.settle();
        ASSERT_EQ(run.eng().scenes.currentName(), "scr_fruit_list");
        run.frames(1);
        run.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        run.settle();
    }
    EXPECT_GT(shows, 3);
    EXPECT_LT(shows, 20);
}

TEST(HouseAds, TestModeLabelsEveryAdvert) {
    for (bool testMode : {false, true}) {
        HouseRun run(testMode);
        run.frames(HouseAds::kLoadFrames + 1);
        run.ads().show("interstitial");
        int labels = 0;
        run.eng().stage.ads->forEach([&](engine::DisplayObject& o) {
            if (auto* t = dynamic_cast<engine::Text*>(&o); t && t->text() == "Test advert") ++labels;
        });
        EXPECT_EQ(labels, testMode ? 2 : 0) << testMode;
    }
}

TEST(HouseAds, MissingPicturesFailTheRequestWithAConsoleLineAndDrawNothing) {
    TempDir res;
    HouseRun run(false, writeResourceFixture(res.path() + "/assets"));
    run.frames(HouseAds::kLoadFrames + 1);
    EXPECT_EQ(run.phases("banner"), (std::vector<std::string>{"failed"}));
    EXPECT_EQ(run.phases("interstitial"), (std::vector<std::string>{"failed"}));
    EXPECT_TRUE(run.consoleHas("house adverts: missing picture ads/banner.png"));
    EXPECT_TRUE(run.consoleHas("house adverts: missing picture ads/interstitial.png"));
    EXPECT_FALSE(run.ads().isLoaded("banner"));
    run.ads().show("banner");
    run.ads().show("interstitial");
    EXPECT_FALSE(run.ads().bannerShowing());
    EXPECT_FALSE(run.ads().interstitialShowing());
    EXPECT_EQ(run.eng().stage.ads->numChildren(), 0u);
}

TEST(HouseAds, NothingHappensWhenAdvertsAreSwitchedOff) {
    HouseRun run(false, Harness::sourceDir() + "/assets", false);
    EXPECT_FALSE(run.ads().initialised());
    run.ads().load("banner", "unit");
    run.frames(HouseAds::kLoadFrames + 5);
    EXPECT_TRUE(run.events.empty());
    EXPECT_FALSE(run.ads().isLoaded("banner"));
    for (int i = 0; i < 12; ++i) {  // the menu's rule finds nothing to ask for
        run.tap(W / 2 - 90, 120);
        run.settle();
        run.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        run.settle();
    }
    run.frames(HouseAds::kLoadFrames + 1);
    EXPECT_TRUE(run.events.empty());
    EXPECT_EQ(run.eng().stage.ads->numChildren(), 0u);
}

// Everything on a house advert that looks like a button does something, and nothing leads out of the app:
// the interstitial's "Play now" and its close cross (a target of at least 60 units) take the child back to
// the game, the banner's "Play" takes the banner away; a touch anywhere else on an advert does nothing,
// sends nothing and leaves the screen below as it was.
TEST(HouseAds, EveryButtonOfAnAdvertTakesTheChildBackToTheGameAndNothingLeadsOut) {
    HouseRun run;
    run.frames(HouseAds::kLoadFrames + 1);
    ASSERT_NE(run.inAdverts(kBanner), nullptr);
    const float top = H / 2 - 220, right = W / 2 + 150;
    auto showInterstitial = [&] {
        if (!run.ads().isLoaded("interstitial")) {
            run.ads().load("interstitial", "unit");
            run.frames(HouseAds::kLoadFrames + 1);
        }
        run.ads().show("interstitial");
        run.frames(1);
        ASSERT_TRUE(run.ads().interstitialShowing());
    };
    auto& http = *run.platform->fakeHttp();
    const size_t requests = http.sent.size();

    struct Case {
        const char* what;
        float x, y;
    } closers[] = {
        {"Play now", W / 2, top + 395},
        {"Play now, at its left end", W / 2 - 75, top + 395},
        {"the close cross", right - 32, top + 32},
        {"the close target's lower left corner", right - 32 - 29, top + 32 + 29},
        {"the close target's top right corner", right - 32 + 29, top + 32 - 29},
    };
    for (const auto& c : closers) {
        SCOPED_TRACE(c.what);
        showInterstitial();
        run.tap(c.x, c.y);
        run.frames(1);
        EXPECT_FALSE(run.ads().interstitialShowing());
        EXPECT_EQ(run.phases("interstitial").back(), "closed");
        EXPECT_EQ(run.eng().scenes.currentName(), "scene_play");
    }

    // A press on Play now that slides off before the release does nothing.
    showInterstitial();
    run.touch(engine::TouchPhase::Began, W / 2, top + 395);
    run.touch(engine::TouchPhase::Moved, W / 2, top + 300);
    run.touch(engine::TouchPhase::Ended, W / 2, top + 300);
    run.frames(1);
    EXPECT_TRUE(run.ads().interstitialShowing());

    // Everywhere else on the advert and its backdrop: nothing.
    for (float y = 10; y < H; y += 24)
        for (float x = 10; x < W; x += 24) {
            bool onPlay = std::abs(x - W / 2) <= 82 && std::abs(y - (top + 395)) <= 25;
            bool onClose = std::abs(x - (right - 32)) <= 33 && std::abs(y - (top + 32)) <= 33;
            if (onPlay || onClose) continue;
            run.tap(x, y);
            ASSERT_TRUE(run.ads().interstitialShowing()) << x << "," << y;
        }
    run.frames(20);
    EXPECT_EQ(run.eng().scenes.currentName(), "scene_play");
    run.ads().closeInterstitial();
    run.frames(1);

    // The banner: its picture leads nowhere, its Play button takes it away.
    run.tap(60, 25);
    run.frames(1);
    ASSERT_NE(run.inAdverts(kBanner), nullptr);
    run.tap(W / 2 + 130, 25);
    run.frames(1);
    EXPECT_EQ(run.inAdverts(kBanner), nullptr);
    EXPECT_EQ(run.phases("banner").back(), "closed");
    EXPECT_EQ(run.eng().scenes.currentName(), "scene_play");
    EXPECT_EQ(http.sent.size(), requests) << "an advert sends nothing";
}

// The interstitial covers the whole app: the keyboard reaches what lies under it no more than a finger
// does. Typing while it shows leaves the profile's name field and the record alone.
TEST(HouseAds, TheInterstitialTakesTheKeyboardFromTheScreenUnderIt) {
    HouseRun run;
    run.frames(HouseAds::kLoadFrames + 1);
    run.eng().scenes.gotoScene("scr_playerinfo", {engine::Transition::SlideLeft, 100, {}});
    run.settle();
    run.frames(2);
    ASSERT_EQ(run.eng().scenes.currentName(), "scr_playerinfo");
    run.tap(150, 180);  // the name field
    run.platform->key({engine::KeyEvent::Kind::Text, "", "Ann"});
    ASSERT_TRUE(run.consoleHas(
        "name field edit: new characters \"Ann\", old text \"\", start position 0, text \"Ann\""));

    if (!run.ads().isLoaded("interstitial")) run.frames(HouseAds::kLoadFrames + 1);
    run.ads().show("interstitial");
    ASSERT_TRUE(run.ads().interstitialShowing());
    run.platform->key({engine::KeyEvent::Kind::Down, "b", ""});
    run.platform->key({engine::KeyEvent::Kind::Text, "", "Bob"});
    run.platform->key({engine::KeyEvent::Kind::Down, "Backspace", ""});
    run.frames(2);
    std::vector<std::string> edits;
    for (const auto& line : run.eng().console.lines())
        if (line.rfind("name field edit:", 0) == 0) edits.push_back(line);
    EXPECT_EQ(edits,
              (std::vector<std::string>{
                  "name field edit: new characters \"Ann\", old text \"\", start position 0, text \"Ann\""}));

    // Closed, the keyboard types into the field again.
    run.ads().closeInterstitial();
    run.frames(2);
    ASSERT_FALSE(run.ads().interstitialShowing());
    run.platform->key({engine::KeyEvent::Kind::Text, "", "e"});
    EXPECT_TRUE(run.consoleHas(
        "name field edit: new characters \"e\", old text \"Ann\", start position 3, text \"Anne\""));
}
