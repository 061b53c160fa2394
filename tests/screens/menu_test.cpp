// The main menu: loading on creation, the layout, the buttons and where they lead, the pulse, the music
// on channel 1 and the sound toggle across visits, the particle decorations, and the interstitial rule.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "controls/toggle.h"
#include "support/harness.h"

using namespace wordlark;
using namespace wordlark::testing;
namespace fs = std::filesystem;

namespace {

// Compared with the recorded events as an exact string, so a play of another file doesn't count as
// the menu's music.
constexpr const char* kMusic = "music/Day_With_Kate_060_sec_mp3.mp3";
constexpr float W = 320, H = 512;  // the harness's default device

// The picture path is the key for finding a button on screen; x and y are its centre, which
// doubles as the point to tap.
struct Spot {
    const char* picture;
    float x, y;
};
const Spot kAnimals{"button/btn_animal.png", W / 2 - 90, 120};
const Spot kFruit{"button/btn_fruit.png", W / 2, 120};
const Spot kFood{"button/btn_food.png", W / 2 + 90, 120};
const Spot kHub{"button/btn_olympic_en.png", W / 2, H / 2 + 70};
const Spot kPlayer{"button/btn_player.png", W - 60, H / 2 + 120};
// Names the "on" face, which is shown at start-up. The "off" face shares the same centre, so this
// one spot serves for taps in both states.
const Spot kToggle{"images/sound_on.png", W - 60, H - 40};

struct Menu : ::testing::Test {
    // Scene events after start-up ("scene_play create", ...); outlives the harness, which writes to it
    // when its scenes are destroyed.
    std::vector<std::string> events;
    Harness h;

    void SetUp() override {
        // The first menu already exists when this listener is attached, so its creation is not in
        // `events` and recreations() starts from 0.
        h.eng().scenes.setEventListener(
            [this](const std::string& s, const std::string& e) { events.push_back(s + " " + e); });
    }
    // Creations of the menu after the first one.
    int recreations() {
        return static_cast<int>(std::count(events.begin(), events.end(), "scene_play create"));
    }

    // Taps a menu button and waits for the screen it leads to.
    void open(const Spot& s, const std::string& screen) {
        h.tap(s.x, s.y);
        // ASSERT needs a function returning void and leaves just this helper when it fails; the
        // calling test carries on with its next line.
        ASSERT_TRUE(h.waitForScene(screen)) << "now on " << h.scene();
    }
    void backToMenu() {
        // Must be read before gotoScene: the current scene's name changes as soon as a transition
        // starts, so afterwards this would give "scene_play" and the hub would not be removed.
        std::string from = h.scene();
        h.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        ASSERT_TRUE(h.waitForScene("scene_play"));
        // The hub's home button also removes the hub itself.
        if (from == "scr_voc_olympic") h.eng().scenes.removeScene(from);
    }
    // What the profile screen, the hub and the quiz do: remove the hidden screens (the menu among them).
    void removeHidden() { h.eng().scenes.removeHidden(); }

    // Filters the whole log since start-up by file, on whatever channel. A size that stays at 1
    // through a test therefore proves that the music was paused and resumed but not started a
    // second time.
    std::vector<engine::AudioEvent> musicPlays() {
        std::vector<engine::AudioEvent> out;
        for (const auto& e : h.audio().events())
            if (e.what == "play" && e.file == kMusic) out.push_back(e);
        return out;
    }
    // Searches from the newest event back and returns null when the channel has none. Callers
    // dereference it unchecked, relying on the play recorded at start-up. The pointer leads into
    // the harness's log, so read it before driving the app further.
    const engine::AudioEvent* lastOnChannel1() {
        const auto& ev = h.audio().events();
        for (auto it = ev.rbegin(); it != ev.rend(); ++it)
            if (it->channel == 1) return &*it;
        return nullptr;
    }
    // Hidden toggles are passed over, so a menu kept behind another screen does not count. Returns
    // null when none is visible. The pointer dies with its menu: look it up again after any trip
    // that may recreate the scene.
    Toggle* soundToggle() {
        Toggle* found = nullptr;
        h.eng().stage.root->forEach([&](engine::DisplayObject& o) {
            if (auto* t = dynamic_cast<Toggle*>(&o); t && o.effectivelyVisible()) found = t;
        });
        return found;
    }
    // The picture is a child of the button, so the button is found through its parent. The result
    // is null if the picture isn't found or its parent isn't an ImageButton, and so a button
    // showing a different pressed picture can't be looked up this way while held.
    engine::ImageButton* button(const Spot& s) {
        auto* img = h.findPicture(s.picture);
        return img ? dynamic_cast<engine::ImageButton*>(img->parent()) : nullptr;
    }
};

void expectNear(engine::Vec2 got, float x, float y, const std::string& what) {
    EXPECT_NEAR(got.x, x, 0.01) << what;
    EXPECT_NEAR(got.y, y, 0.01) << what;
}

}  // namespace

// The test drives nothing itself: all it checks has already happened while the fixture's harness
// started the app.
TEST_F(Menu, FirstCreationSeedsTheFilesAndFadesTheMusicInOnce) {
    EXPECT_EQ(h.scene(), "scene_play");
    for (const char* f : {"playerinfo.json", "levels.json", "ranking_data.json", "voc.sqlite"})
        EXPECT_TRUE(fs::exists(h.documents() + "/" + f)) << f;
    EXPECT_TRUE(h.app().myapp.db.isOpen());
    auto plays = musicPlays();
    // Fatal on purpose: the lines below index plays[0], which must exist.
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].channel, 1);
    EXPECT_EQ(plays[0].loops, engine::kLoopForever);
    EXPECT_EQ(plays[0].fadeInMs, 5000);
    EXPECT_TRUE(h.audio().busy(1));
    EXPECT_FALSE(h.audio().paused(1));
}

TEST_F(Menu, LayoutFollowsTheTableInDrawingOrder) {
    struct Row {
        const char* picture;
        float w, h, x, y;
    };
    // Sizes and centres, listed from the bottom layer to the top. The order matters, because the
    // loop below checks stacking against it.
    const Row rows[] = {
        {"images/bg.png", W, H, W / 2, H / 2},
        {"images/logo_en.png", 250, 80, W / 2, H / 2 - 30},
        {"images/baby_bus.png", 200, 90, W / 2, H - 100},
        {kAnimals.picture, 80, 80, kAnimals.x, kAnimals.y},
        {kFruit.picture, 80, 80, kFruit.x, kFruit.y},
        {kFood.picture, 80, 80, kFood.x, kFood.y},
        {kHub.picture, 120, 100, kHub.x, kHub.y},
        {kPlayer.picture, 60, 80, kPlayer.x, kPlayer.y},
        {"images/sound_on.png", 56, 56, kToggle.x, kToggle.y},
    };
    auto& view = h.eng().scenes.current()->view();
    size_t lastIndex = 0;
    for (const auto& r : rows) {
        auto* o = h.findPicture(r.picture);
        ASSERT_NE(o, nullptr) << r.picture;
        EXPECT_FLOAT_EQ(o->width, r.w) << r.picture;
        EXPECT_FLOAT_EQ(o->height, r.h) << r.picture;
        expectNear(h.centre(*o), r.x, r.y, r.picture);
        // Later rows lie above earlier ones: their top-level object comes later in the view.
        const engine::DisplayObject* top = o;
        while (top->parent() != &view) top = top->parent();
        // A picture may sit inside a button or group, so it is the index of its outermost ancestor
        // within the view that gives its drawing position.
        size_t index = 0;
        for (size_t i = 0; i < view.children().size(); ++i)
            if (view.children()[i].get() == top) index = i;
        // Equal indexes pass, since two rows may belong to the same top-level object; a smaller
        // one means that a later row is drawn beneath an earlier one.
        EXPECT_GE(index, lastIndex) << r.picture;
        lastIndex = index;
    }
    // The off face waits, hidden, in the same place.
    auto* off = h.findPicture("images/sound_off.png", false);
    ASSERT_NE(off, nullptr);
    EXPECT_FALSE(off->effectivelyVisible());
    expectNear(h.centre(*off), kToggle.x, kToggle.y, "sound off");
}

TEST_F(Menu, TheQuizHubButtonShowsThePictureOfTheInterfaceLanguage) {
    // Each pair is the device's language and the code expected in the picture's name. French has
    // no picture of its own here and falls back to traditional Chinese. The first pair is spelled
    // out because it fixes the element type for the braced ones after it.
    for (auto [pref, code] : {std::pair{"en-GB", "en"},
                              {"zh-Hant-TW", "zh-Hant"},
                              {"zh-Hans-CN", "zh-Hans"},
                              {"fr-FR", "zh-Hant"}}) {
        // The language is given at start-up, so each case starts an app of its own; the fixture's
        // `h` plays no part in this test.
        Harness hl{{.lang = pref}};
        std::string picture = std::string("button/btn_olympic_") + code + ".png";
        auto* o = hl.findPicture(picture);
        ASSERT_NE(o, nullptr) << pref;
        expectNear(hl.centre(*o), kHub.x, kHub.y, pref);
        auto* b = dynamic_cast<engine::ImageButton*>(o->parent());
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->pressedImage(), nullptr) << pref;  // the same picture when pressed
    }
}

TEST_F(Menu, EachButtonLeadsToItsScreenWithASlideOfOneHundredMilliseconds) {
    struct Case {
        Spot spot;
        const char* screen;
    };
    for (const auto& c :
         {Case{kAnimals, "scr_animals_list"}, Case{kFruit, "scr_fruit_list"}, Case{kFood, "scr_food_list"},
          Case{kHub, "scr_voc_olympic"}, Case{kPlayer, "scr_playerinfo"}}) {
        h.press(c.spot.x, c.spot.y);
        EXPECT_EQ(h.scene(), "scene_play") << c.screen;  // nothing happens on the way down
        // The release triggers the change, and the scene's name is the new one at once, although
        // the slide is still running.
        h.release(c.spot.x, c.spot.y);
        EXPECT_EQ(h.scene(), c.screen);
        ASSERT_TRUE(h.eng().scenes.transitioning()) << c.screen;
        // The new screen comes in from the right and is in place after 100 ms.
        EXPECT_GT(h.eng().scenes.current()->view().x, 0.0f) << c.screen;
        // 80 ms falls inside the 100 ms slide; 21 more make 101, just past its end. Together the
        // two checks pin the duration from both sides.
        h.advance(80);
        EXPECT_TRUE(h.eng().scenes.transitioning()) << c.screen;
        h.advance(21);
        EXPECT_FALSE(h.eng().scenes.transitioning()) << c.screen;
        backToMenu();
    }
}

TEST_F(Menu, CategoryButtonsShowTheirPressedPictureWhileHeldTheOthersDoNot) {
    struct Case {
        Spot spot;
        const char* pressed;  // nullptr: the same picture
    };
    for (const auto& c :
         {Case{kAnimals, "button/btn_animal_ovr.png"}, Case{kFruit, "button/btn_fruit_ovr.png"},
          Case{kFood, "button/btn_food_ovr.png"}, Case{kHub, nullptr}, Case{kPlayer, nullptr}}) {
        EXPECT_TRUE(h.shows(c.spot.picture));
        h.press(c.spot.x, c.spot.y);
        h.advance(300);
        if (c.pressed) {
            EXPECT_TRUE(h.shows(c.pressed)) << c.spot.picture;
            EXPECT_FALSE(h.shows(c.spot.picture)) << c.spot.picture;
        } else {
            EXPECT_TRUE(h.shows(c.spot.picture)) << c.spot.picture;
            // button() can find it here because the normal picture is still on show while the
            // button is held.
            EXPECT_EQ(button(c.spot)->pressedImage(), nullptr) << c.spot.picture;
        }
        // Slide off before lifting: no screen change, the normal picture is back.
        h.move(5, 500);
        // The point (5, 500) is in the bottom left corner, clear of all five buttons, so the lift
        // does not land on the button that was pressed.
        h.release(5, 500);
        EXPECT_EQ(h.scene(), "scene_play");
        EXPECT_TRUE(h.shows(c.spot.picture)) << c.spot.picture;
        if (c.pressed) {
            EXPECT_FALSE(h.shows(c.pressed));
        }
    }
}

TEST_F(Menu, FourButtonsBreatheAndSwayThePlayerButtonAndToggleStayStill) {
    struct Case {
        Spot spot;
        double divisor;  // 0: still
    };
    // The divisor sets the pace of the sway in milliseconds; the animals button has a shorter one
    // and swings faster than the other three. All four share the same breathing pace.
    const Case cases[] = {{kAnimals, 400}, {kFruit, 500}, {kFood, 500}, {kHub, 500}, {kPlayer, 0}};
    // The waits add up, so the pulse is sampled at the start, about 333 ms later and about 1567 ms
    // later, at different points of the waves.
    for (double wait : {0.0, 333.0, 1234.0}) {
        h.advance(wait);
        // Read after advancing, so the expected values come from the clock the frame was drawn
        // with, not from the nominal wait.
        double t = h.now();
        for (const auto& c : cases) {
            auto* b = button(c.spot);
            ASSERT_NE(b, nullptr) << c.spot.picture;
            // Scale swings between 0.9 and 1.1, rotation between -2 and 2. For example, at t =
            // 235.6 sin(t / 150) is 1, giving a scale of 1.1, while the animals button is turned
            // by 2 * sin(0.589), about 1.11. A divisor of 0 selects the resting values and is not
            // divided by.
            double s = c.divisor ? 1 + 0.1 * std::sin(t / 150) : 1;
            double r = c.divisor ? 2 * std::sin(t / c.divisor) : 0;
            EXPECT_NEAR(b->xScale, s, 1e-4) << c.spot.picture << " at " << t;
            EXPECT_NEAR(b->yScale, s, 1e-4) << c.spot.picture << " at " << t;
            EXPECT_NEAR(b->rotation, r, 1e-4) << c.spot.picture << " at " << t;
        }
        auto* toggle = soundToggle();
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(toggle->xScale, 1);
        EXPECT_EQ(toggle->rotation, 0);
    }
}

TEST_F(Menu, TheSoundTogglePausesAndResumesChannelOne) {
    h.tap(kToggle.x, kToggle.y);
    EXPECT_TRUE(h.shows("images/sound_off.png"));
    EXPECT_FALSE(h.shows("images/sound_on.png"));
    EXPECT_TRUE(h.audio().paused(1));
    EXPECT_EQ(lastOnChannel1()->what, "pause");
    h.tap(kToggle.x, kToggle.y);
    EXPECT_TRUE(h.shows("images/sound_on.png"));
    EXPECT_FALSE(h.audio().paused(1));
    EXPECT_EQ(lastOnChannel1()->what, "resume");
    // Still the one play from start-up: switching the sound back on continues the track instead of
    // starting it again.
    EXPECT_EQ(musicPlays().size(), 1u);
    EXPECT_EQ(h.scene(), "scene_play");
}

TEST_F(Menu, SoundOffSurvivesAGridVisit) {
    h.tap(kToggle.x, kToggle.y);
    open(kAnimals, "scr_animals_list");
    h.advance(500);
    backToMenu();
    h.advance(500);
    EXPECT_EQ(recreations(), 0);  // shown again, not created
    EXPECT_TRUE(h.shows("images/sound_off.png"));
    EXPECT_FALSE(h.shows("images/sound_on.png"));
    EXPECT_TRUE(h.audio().paused(1));
    // Checks just that the menu did not resume the music on its return; the last event may be a
    // pause from either the toggle or the grid.
    EXPECT_NE(lastOnChannel1()->what, "resume");
    EXPECT_EQ(musicPlays().size(), 1u);
}

TEST_F(Menu, SoundOnComesBackAfterAGridVisitThatPausedTheMusic) {
    open(kFood, "scr_food_list");
    h.eng().audio.pause(1);  // the grids pause the music when they show
    backToMenu();
    // The toggle was left on, so showing the menu again has to undo a pause that the toggle did
    // not cause. This is the counterpart of the test above, where the toggle was off and the pause
    // must stay.
    EXPECT_FALSE(h.audio().paused(1));
    EXPECT_EQ(musicPlays().size(), 1u);
}

// The sound toggle's state is the child's: a menu created anew keeps it, and so does the next start.
TEST_F(Menu, SoundOffThenAProfileVisitCreatesTheMenuAnewStillSilent) {
    // Two seconds is less than the 5000 ms fade-in, so the music has not been playing for long
    // when the toggle pauses it.
    h.advance(2000);
    h.tap(kToggle.x, kToggle.y);
    ASSERT_TRUE(h.audio().paused(1));
    open(kPlayer, "scr_playerinfo");
    // Works because the menu is hidden by now. With it gone, backToMenu() has to create the scene
    // again rather than show the old one.
    removeHidden();
    EXPECT_FALSE(h.eng().scenes.exists("scene_play"));
    backToMenu();
    EXPECT_EQ(recreations(), 1);
    Toggle* t = soundToggle();
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->state());
    EXPECT_TRUE(h.shows("images/sound_off.png"));
    EXPECT_TRUE(h.audio().paused(1));
    EXPECT_EQ(musicPlays().size(), 1u);
    h.tap(kToggle.x, kToggle.y);
    EXPECT_FALSE(h.audio().paused(1));
    EXPECT_EQ(lastOnChannel1()->what, "resume");
    EXPECT_EQ(musicPlays().size(), 1u);  // resumed, never restarted
}

TEST_F(Menu, EveryCreationRunsTheLoadingStepAgain) {
    // The files on disk still hold the player data, so a non-empty array at the end shows that the
    // new menu read it again. Without the reload the array would still be empty.
    h.app().myapp.playerinfo = nlohmann::json::array();  // a change made only in memory
    open(kPlayer, "scr_playerinfo");
    removeHidden();
    backToMenu();
    EXPECT_EQ(recreations(), 1);
    ASSERT_TRUE(h.app().myapp.playerinfo.is_array());
    EXPECT_FALSE(h.app().myapp.playerinfo.empty());
}

TEST_F(Menu, TheDecorationsAreBuiltAtShowAndAllGoneOnTheNextScreen) {
    // The menu's own system while the menu is shown.
    auto menuParticles = [&]() -> engine::ParticleSystem& {
        // Looked up on each call, because the menu and its system are destroyed and replaced
        // during the test and a kept reference would dangle. The menu must exist when this is
        // called.
        return h.eng().scenes.find("scene_play")->particles();
    };
    struct Emitter {
        const char* name;
        float x, y;
    };
    const Emitter emitters[] = {{"emitter_fire", W / 2, H / 2},
                                {"star1", kAnimals.x, kAnimals.y},
                                {"star2", kFruit.x, kFruit.y},
                                {"star3", kFood.x, kFood.y},
                                {"E2", W - 30, 70},
                                {"E3", W - 30, 70}};
    auto expectDecorations = [&](const std::string& when) {
        auto& fx = menuParticles();
        // The exact counts together with the name checks below leave no room for extras, such as a
        // second set built on top of the first when the menu is shown again.
        EXPECT_EQ(fx.emitterCount(), 6u) << when;
        EXPECT_EQ(fx.presetCount(), 6u) << when;
        EXPECT_EQ(fx.parent(), h.eng().stage.particles.get()) << "drawn and moved on by the engine " << when;
        for (const auto& e : emitters) {
            ASSERT_TRUE(fx.hasEmitter(e.name)) << e.name << " " << when;
            expectNear(fx.position(e.name), e.x, e.y, e.name);
        }
        for (const char* p : {"Bubbles", "star", "green_star", "yellow_star", "Sunspots", "SunFlare"})
            EXPECT_TRUE(fx.hasPreset(p)) << p << " " << when;
    };
    // No system in the particle layer (the menu's, the next screen's) has anything left of the menu's.
    auto expectNone = [&](const std::string& when) {
        // The static_cast is unchecked: it relies on the particle layer holding nothing but
        // particle systems.
        for (const auto& layer : h.eng().stage.particles->children()) {
            const auto& fx = static_cast<const engine::ParticleSystem&>(*layer);
            EXPECT_EQ(fx.emitterCount(), 0u) << when;
            EXPECT_EQ(fx.presetCount(), 0u) << when;
            // Clearing emitters alone would not be enough: particles already in flight must be
            // gone too, not left to fade out over the next screen.
            EXPECT_EQ(fx.liveParticles(), 0u) << when;
        }
    };
    expectDecorations("first show");
    // Lets the emitters run for a while, so that there are particles for the change of screen to
    // clear away.
    h.advance(1500);
    // Whatever else the menu's system holds goes with the decorations.
    menuParticles().definePreset("stray", {});
    menuParticles().createEmitter("stray", 10, 10, 0, true);
    open(kFruit, "scr_fruit_list");
    expectNone("on the grid");
    backToMenu();
    expectDecorations("shown again");
    open(kPlayer, "scr_playerinfo");
    removeHidden();  // the menu is destroyed
    // The second way out: here the menu is destroyed, whereas on the fruit grid it was merely
    // hidden. Both must leave the layer empty.
    expectNone("after the menu was removed");
    backToMenu();
    expectDecorations("created anew");
}

TEST_F(Menu, BubblesAreAlikeWithinAShowingAndDifferBetweenShowings) {
    struct Look {
        float r, g, b, scale, speed;
        // Exact comparison of floats is right here, as an untouched preset returns the very same
        // values.
        bool operator==(const Look&) const = default;
    };
    auto look = [&] {
        auto* p = h.eng().particles().preset("Bubbles");
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a lambda that returns a
        // value. If the preset is missing, the empty Look has scale 0 and fails the range checks
        // below as well.
        EXPECT_NE(p, nullptr);
        if (!p) return Look{};
        return Look{p->tint.r, p->tint.g, p->tint.b, p->scale, p->speed};
    };
    std::vector<Look> showings;
    for (int i = 0; i < 6; ++i) {
        Look first = look();
        h.advance(700);
        EXPECT_EQ(look(), first) << "showing " << i;  // every bubble of one showing is the same
        for (float c : {first.r, first.g, first.b}) {
            EXPECT_GE(c, 0.0f);
            EXPECT_LT(c, 1.0f);
        }
        EXPECT_GE(first.scale, 0.1f);
        EXPECT_LT(first.scale, 1.1f);
        EXPECT_GE(first.speed, 101.0f);
        EXPECT_LE(first.speed, 450.0f);
        // Speeds are whole numbers from 101 to 450, while scale may take any value from 0.1 up to,
        // but not including, 1.1.
        EXPECT_EQ(first.speed, std::floor(first.speed));
        showings.push_back(first);
        // Leaving and coming back makes the menu build its presets again, which starts the next
        // showing. The two grids take turns: food on even rounds, fruit on odd ones.
        open(i % 2 ? kFruit : kFood, i % 2 ? "scr_fruit_list" : "scr_food_list");
        backToMenu();
    }
    // Compares each showing with the one before it; a value may come back later on.
    for (size_t i = 1; i < showings.size(); ++i) {
        EXPECT_NE(showings[i].r, showings[i - 1].r) << i;
        EXPECT_NE(showings[i].scale, showings[i - 1].scale) << i;
        EXPECT_NE(showings[i].speed, showings[i - 1].speed) << i;
    }
    // The unchanging values stay as built.
    auto* p = h.eng().particles().preset("Bubbles");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pictures, std::vector<std::string>{"images/bubble.png"});
    EXPECT_EQ(p->blend, engine::BlendMode::Additive);
    EXPECT_FLOAT_EQ(p->spread, 360);
}

TEST_F(Menu, TheInterstitialRuleComesOnAboutOnePressInThreeAndTheScreenAlwaysChanges) {
    auto& ads = h.ads();
    const std::string unit = h.app().myapp.interstitialUnitID;
    const Spot spots[] = {kAnimals, kFruit, kFood};
    const char* screens[] = {"scr_animals_list", "scr_fruit_list", "scr_food_list"};
    const int presses = 90;
    int ones = 0, shownWhenLoaded = 0, requestedWhenNot = 0;
    for (int i = 0; i < presses; ++i) {
        // Loaded alternates with every press and the buttons rotate in threes, so each of the six
        // combinations comes up 15 times in 90 presses.
        bool loaded = i % 2 == 0;
        // Keeps a request from loading an advert by itself, so that `loaded` stays as set for this
        // press.
        ads.fillRequests = false;
        if (loaded)
            ads.loaded.insert("interstitial");
        else
            ads.loaded.erase("interstitial");
        const Spot& s = spots[i % 3];
        h.press(s.x, s.y);
        // The release is the first thing in its frame to draw a random number: this copy predicts it.
        engine::Random predict = h.eng().rng;
        // Drawing from the copy leaves the engine's own generator untouched, so the release draws
        // this same number. The copy must be taken after the press, whose frame may use up random
        // numbers of its own.
        bool one = predict.integer(1, 3) == 1;
        size_t shown = ads.shown.size(), requests = ads.requests.size();
        h.release(s.x, s.y);
        // Checked before looking at the outcome of the draw: the screen changes whether an advert
        // is shown, requested or neither.
        EXPECT_EQ(h.scene(), screens[i % 3]) << "press " << i;
        if (one) {
            ++ones;
            // A drawn 1 leads to exactly one of two things: a loaded advert is shown without a new
            // request, or, with none loaded, one is requested and nothing is shown.
            if (loaded) {
                ASSERT_EQ(ads.shown.size(), shown + 1) << i;
                EXPECT_EQ(ads.shown.back(), "interstitial");
                EXPECT_EQ(ads.requests.size(), requests) << i;
                ++shownWhenLoaded;
            } else {
                EXPECT_EQ(ads.shown.size(), shown) << i;
                ASSERT_EQ(ads.requests.size(), requests + 1) << i;
                EXPECT_EQ(ads.requests.back(), (std::pair<std::string, std::string>{"interstitial", unit}));
                ++requestedWhenNot;
            }
        } else {
            EXPECT_EQ(ads.shown.size(), shown) << i;
            EXPECT_EQ(ads.requests.size(), requests) << i;
        }
        ASSERT_TRUE(h.waitForScene(screens[i % 3]));
        backToMenu();
    }
    // One in three of 90 is about 30; the limits allow 16 to 44, wide enough for chance but too
    // narrow for a rule of one in six or one in two.
    EXPECT_GT(ones, presses / 6);
    EXPECT_LT(ones, presses / 2);
    // Makes sure that both outcomes of a drawn 1 really occurred, so neither branch above passed
    // for want of a case.
    EXPECT_GT(shownWhenLoaded, 0);
    EXPECT_GT(requestedWhenNot, 0);
}

TEST_F(Menu, TheSoundToggleNeverBringsAnAdvert) {
    auto& ads = h.ads();
    ads.loaded.insert("interstitial");
    size_t requests = ads.requests.size();
    // If the one-in-three rule applied to the toggle, 40 taps without an advert or a request would
    // have a chance of (2/3)^40, about one in ten million.
    for (int i = 0; i < 40; ++i) h.tap(kToggle.x, kToggle.y);
    EXPECT_EQ(std::count(ads.shown.begin(), ads.shown.end(), "interstitial"), 0);
    EXPECT_EQ(ads.requests.size(), requests);
    EXPECT_EQ(h.scene(), "scene_play");
}

// Sound off, then a trip away and back through each screen's own home button. The grids keep the menu;
// the profile screen, the hub and the quiz each leave it to be created anew, with its toggle on and the
// music resumed (never restarted).
TEST_F(Menu,
       SoundOffThenATripThroughTheRealHomeButtonsKeepsTheMenuSilentAndRecreatesItAfterProfileHubAndQuiz) {
    // The two add up to 35000 ms; the extra millisecond carries the clock past the end of the
    // round.
    constexpr double kRoundOverMs = 35001;  // countdown 4 s, clock 31 s
    constexpr float kFirstCategoryX = 140, kCategoryY = 380;
    // `viaQuiz` chooses the way home, through a round of the quiz or straight from the screen;
    // `recreated` says whether the menu is expected to be a new one on return.
    struct Trip {
        const char* name;
        Spot button;
        const char* screen;
        bool viaQuiz;
        bool recreated;
    };
    for (const Trip& t : {Trip{"grid", kAnimals, "scr_animals_list", false, false},
                          Trip{"profile", kPlayer, "scr_playerinfo", false, true},
                          Trip{"hub", kHub, "scr_voc_olympic", false, true},
                          Trip{"quiz", kHub, "scr_voc_olympic", true, true}}) {
        SCOPED_TRACE(t.name);
        ASSERT_EQ(h.scene(), "scene_play");
        h.advance(500);
        Toggle* before = soundToggle();
        ASSERT_NE(before, nullptr);
        // Tapped just when the sound is on. The state carries over from trip to trip, so a tap
        // without this check would turn the sound on again in the second one.
        if (before->state()) h.tap(kToggle.x, kToggle.y);
        ASSERT_TRUE(h.audio().paused(1));
        // Events pile up over all four trips, so each trip is judged by the difference from this
        // count.
        int created = recreations();
        open(t.button, t.screen);
        h.advance(500);
        if (t.viaQuiz) {
            h.tap(kFirstCategoryX, kCategoryY);
            ASSERT_TRUE(h.waitForScene("scr_match_photo"));
            h.advance(kRoundOverMs);
            h.tap(W - 35, H - 50);
        } else {
            ASSERT_TRUE(h.tapPicture("button/btn_home.png"));
        }
        ASSERT_TRUE(h.waitForScene("scene_play")) << "now on " << h.scene();
        h.advance(500);
        EXPECT_EQ(recreations() - created, t.recreated ? 1 : 0);
        // Recreated or kept, the menu is as silent as the child left it.
        Toggle* after = soundToggle();
        // A fresh lookup is needed: after a trip that recreates the menu, `before` points to a
        // destroyed toggle.
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(after->state());
        EXPECT_TRUE(h.shows("images/sound_off.png"));
        EXPECT_TRUE(h.audio().paused(1));
        EXPECT_EQ(musicPlays().size(), 1u);  // resumed, never restarted
        if (t.recreated) {
            // An exact match on the list, so a hub, profile or quiz screen left behind would fail
            // it. The grid trip is exempt, since there the menu was kept, not made anew.
            EXPECT_EQ(h.eng().scenes.existing(), std::vector<std::string>{"scene_play"})
                << "only the menu is left";
        }
    }
}
