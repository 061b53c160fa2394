// The main menu `scene_play`: the logo, five breathing buttons that lead to the category grids, the quiz
// hub and the profile screen, the background music on channel 1 with its sound toggle, particle
// decorations (bubbles from the middle, stars round the category buttons, a sun in the top right corner),
// and, on about one button press in three, a full-screen advert when one is ready. A small badge in the
// bottom left corner opens the sticker book.
//
// Created anew whenever it is entered and does not exist (the profile screen, the hub and the quiz remove
// hidden screens); kept while the grids and the card viewer are visited.
#include <array>
#include <cmath>
#include <string>

#include "app/app.h"
#include "app/loading.h"
#include "controls/toggle.h"
#include "effects/decoration_presets.h"
#include "screens/badge_button.h"
#include "screens/home_button.h"
#include "screens/parent/parent_widgets.h"
#include "screens/parent/parental_gate.h"
#include "screens/screens.h"

namespace wordlark {

namespace {

// ---- Layout -------------------------------------------------------------------------------------------

// A centre given as a fraction of the content size plus an offset: (fx * W + dx, fy * H + dy).
struct Place {
    float w, h;
    float fx, dx, fy, dy;
    float x(float W) const { return fx * W + dx; }
    float y(float H) const { return fy * H + dy; }
};

struct Picture {
    const char* file;
    Place place;
};

// Drawn in this order, below the buttons.
constexpr std::array<Picture, 3> kPictures{{
    {"images/bg.png", {0, 0, 0.5f, 0, 0.5f, 0}},  // sized to the whole content area
    {"images/logo_en.png", {250, 80, 0.5f, 0, 0.5f, -30}},
    {"images/baby_bus.png", {200, 90, 0.5f, 0, 1, -100}},
}};

// How a button breathes: the rotation divisor of 2 x sin(t / divisor) degrees; 0 for a still button.
struct MenuButton {
    const char* picture;  // nullptr: the quiz hub's picture of the interface language
    const char* pressed;  // nullptr: the normal picture
    Place place;
    const char* goesTo;
    double rotationDivisor;
};

constexpr std::array<MenuButton, 5> kButtons{{
    {"button/btn_animal.png",
     "button/btn_animal_ovr.png",
     {80, 80, 0.5f, -90, 0, 120},
     "scr_animals_list",
     400},
    {"button/btn_fruit.png", "button/btn_fruit_ovr.png", {80, 80, 0.5f, 0, 0, 120}, "scr_fruit_list", 500},
    {"button/btn_food.png", "button/btn_food_ovr.png", {80, 80, 0.5f, 90, 0, 120}, "scr_food_list", 500},
    {nullptr, nullptr, {120, 100, 0.5f, 0, 0.5f, 70}, "scr_voc_olympic", 500},
    {"button/btn_player.png", nullptr, {60, 80, 1, -60, 0.5f, 120}, "scr_playerinfo", 0},
}};
constexpr int kAnimals = 0, kFruit = 1, kFood = 2;

std::string hubPicture(const std::string& lang) { return "button/btn_olympic_" + lang + ".png"; }

constexpr Place kToggle{56, 56, 1, -60, 1, -40};
// The grown-ups' padlock in the bottom left corner, away from where a child taps; the current child's face
// just above the player button, leading to the children picker.
constexpr Place kGrownUps{30, 30, 0, 22, 1, -22};
constexpr Place kChildFace{36, 36, 1, -60, 0.5f, 58};
constexpr const char* kSoundOn = "images/sound_on.png";
constexpr const char* kSoundOff = "images/sound_off.png";

// The sticker book's badge, across from the sound toggle.
constexpr Place kStickerBook{52, 52, 0, 78, 1, -40};
constexpr const char* kStickerBookScene = "scr_sticker_book";

// ---- Behaviour ----------------------------------------------------------------------------------------

constexpr int kMusicFadeInMs = 5000;

// The pulse: scale 1 + 0.1 x sin(t / 150), rotation 2 x sin(t / divisor) degrees, t in ms.
constexpr double kBreathDepth = 0.1, kBreathDivisor = 150;
constexpr double kSwayDegrees = 2;

// The interstitial rule: one draw from 1 to 3; a 1 brings the advert.
constexpr int kAdvertDrawMax = 3;
constexpr const char* kInterstitial = "interstitial";

// ---- Particle decorations -----------------------------------------------------------------------------

// Emitters, with the one preset each carries, in the order they are built and started.
constexpr int kNoButton = -1;
struct Decoration {
    const char* emitter;
    int atButton;  // centred on this button, or at `at`
    Place at;
    float direction;
    const char* preset;
    float rate;
    double durationMs;
};

constexpr const char* kBubbles = "Bubbles";
constexpr Place kSun{0, 0, 1, -30, 0, 70};
constexpr std::array<Decoration, 6> kDecorations{{
    {"emitter_fire", kNoButton, {0, 0, 0.5f, 0, 0.5f, 0}, 90, kBubbles, 10, 999},
    {"star1", kAnimals, {}, 0, "star", 15, 99999},
    {"star2", kFruit, {}, 0, "green_star", 15, 99999},
    {"star3", kFood, {}, 0, "yellow_star", 15, 99999},
    {"E2", kNoButton, kSun, 180, "Sunspots", 2, 99999},
    {"E3", kNoButton, kSun, 180, "SunFlare", 1, 99999},
}};

// Each showing gives the bubbles their own colour, size and speed.
constexpr float kBubbleScaleBase = 0.1f;
constexpr float kBubbleSpeedBase = 100;
constexpr int kBubbleSpeedExtraMax = 350;

// ---- The screen ---------------------------------------------------------------------------------------

class scene_play : public AppScene {
public:
    using AppScene::AppScene;

    void create(const engine::SceneParams&) override {
        // The engine's widgets have one look on every platform, so `myapp.theme` selects nothing here.
        app.seedRandom();
        // The sound flag is the one the child left the menu with, kept across starts.
        soundOn_ = app.childSettings().music;
        // Run ahead in the start's own steps the first time; every later menu reads the files again.
        if (!app.takeLoadedAhead()) runLoadingStep(app);
        buildPictures();
        buildButtons();
        buildSoundToggle();
        buildStickerBookBadge();
        buildGrownUpCorner();
        startMusic();
    }

    void show(engine::Phase phase, const engine::SceneParams&) override {
        if (phase == engine::Phase::Will) {
            eng.scenes.removeHidden();
            eng.clock.onFrame([this](double now, double) { breathe(now); }, owner());
            return;
        }
        // A child who switched in brings their own sound flag: the music follows it either way.
        if (soundOn_)
            eng.audio.resume(engine::kMusicChannel);
        else
            eng.audio.pause(engine::kMusicChannel);
        startDecorations();
    }

    // The decorations and the breathing stop as soon as the menu starts to go.
    void hide(engine::Phase phase) override {
        if (phase == engine::Phase::Will) endOwned();
    }

private:
    void buildPictures() {
        const float W = app.W(), H = app.H();
        for (const auto& p : kPictures) {
            bool wholeArea = p.place.w == 0;
            eng.newImage(view(), p.file, wholeArea ? W : p.place.w, wholeArea ? H : p.place.h, p.place.x(W),
                         p.place.y(H));
        }
    }

    void buildButtons() {
        const float W = app.W(), H = app.H();
        for (size_t i = 0; i < kButtons.size(); ++i) {
            const MenuButton& b = kButtons[i];
            std::string picture = b.picture ? b.picture : hubPicture(app.lang());
            std::string pressed = b.pressed ? b.pressed : picture;
            const char* target = b.goesTo;
            buttons_[i] =
                app.newButton(view(), picture, pressed, b.place.w, b.place.h, b.place.x(W), b.place.y(H),
                              [this, target](engine::ImageButton&) { onButton(target); });
            buttons_[i]->name = target;
        }
    }

    void buildSoundToggle() {
        ToggleParams p;
        p.state = soundOn_;
        p.on = kSoundOn;
        p.off = kSoundOff;
        p.onWidth = p.offWidth = kToggle.w;
        p.onHeight = p.offHeight = kToggle.h;
        p.callback = [this](Toggle& t) { soundToggled(t.state()); };
        soundToggle_ = newToggle(eng.renderer, std::move(p));
        soundToggle_->x = kToggle.x(app.W());
        soundToggle_->y = kToggle.y(app.H());
        soundToggle_->name = "sound";
        view().insertObject(soundToggle_);
    }

    void buildStickerBookBadge() {
        static const BadgeLook look{
            {0.98f, 0.62f, 0.18f, 1}, {"images/fruit/cherry.png", "images/food/donut.png"}, kStickerBook.w};
        auto badge = newBadgeButton(app, view(), look, kStickerBook.x(app.W()), kStickerBook.y(app.H()),
                                    [this] { eng.scenes.gotoScene(kStickerBookScene, slideLeft()); });
        badge->name = kStickerBookScene;
    }

    void buildGrownUpCorner() {
        const float W = app.W(), H = app.H();
        parent::newGrownUpButton(app, view(), kGrownUps.x(W), kGrownUps.y(H), kGrownUps.w, [this] {
            openParentalGate(app, view(), [this] { eng.scenes.gotoScene("scr_parent", slideLeft()); });
        });
        const std::size_t child = app.family().current();
        parent::newFace(app, view(), parent::childFace(app, child), child, kChildFace.w, kChildFace.x(W),
                        kChildFace.y(H), [this] { eng.scenes.gotoScene("scr_children", slideLeft()); });
    }

    // Channel 1 carries only this music; once it plays (or is paused) a new menu leaves it alone. With
    // the sound off it is started paused, so the toggle resumes it from its beginning.
    void startMusic() {
        int music = app.myapp.sounds.Music;
        if (eng.audio.busy(engine::kMusicChannel) && eng.audio.soundOn(engine::kMusicChannel) == music)
            return;
        eng.audio.play(music, engine::kMusicChannel, engine::kLoopForever, kMusicFadeInMs);
        if (!soundOn_) eng.audio.pause(engine::kMusicChannel);
    }

    void breathe(double t) {
        float s = static_cast<float>(1 + kBreathDepth * std::sin(t / kBreathDivisor));
        for (size_t i = 0; i < kButtons.size(); ++i) {
            if (kButtons[i].rotationDivisor <= 0) continue;
            auto& b = *buttons_[i];
            b.xScale = b.yScale = s;
            b.rotation = static_cast<float>(kSwayDegrees * std::sin(t / kButtons[i].rotationDivisor));
        }
    }

    void startDecorations() {
        const float W = app.W(), H = app.H();
        auto& fx = particles();
        fx.definePreset(kBubbles, menuBubbles());
        fx.definePreset("star", menuStar({1, 0, 1, 1}));
        fx.definePreset("green_star", menuStar({0, 1, 1, 1}));
        fx.definePreset("yellow_star", menuStar({1, 1, 1, 1}));
        fx.definePreset("Sunspots", menuSunspots());
        fx.definePreset("SunFlare", menuSunFlare());
        for (const auto& d : kDecorations) {
            const Place& at =
                d.atButton == kNoButton ? d.at : kButtons[static_cast<size_t>(d.atButton)].place;
            fx.createEmitter(d.emitter, at.x(W), at.y(H), d.direction, true, true);
            fx.attach(d.emitter, d.preset, d.rate, d.durationMs, 0);
            fx.start(d.emitter);
        }
        if (engine::ParticlePreset* b = fx.preset(kBubbles)) {
            float r = static_cast<float>(eng.rng.real());
            float g = static_cast<float>(eng.rng.real());
            float bl = static_cast<float>(eng.rng.real());
            b->tint = {r, g, bl, 1};
            b->scale = kBubbleScaleBase + static_cast<float>(eng.rng.real());
            b->speed = kBubbleSpeedBase + static_cast<float>(eng.rng.integer(1, kBubbleSpeedExtraMax));
        }
    }

    void onButton(const char* target) {
        runInterstitialRule();
        eng.scenes.gotoScene(target, slideLeft());
    }

    void runInterstitialRule() {
        if (eng.rng.integer(1, kAdvertDrawMax) != 1) return;
        engine::Ads* ads = app.myapp.adProvider;
        if (!ads || !app.advertsAllowed()) return;
        if (ads->isLoaded(kInterstitial))
            ads->show(kInterstitial);
        else
            ads->load(kInterstitial, app.myapp.interstitialUnitID);
    }

    void soundToggled(bool on) {
        soundOn_ = on;
        if (app.childSettings().music != on) {
            ChildSettings kept = app.childSettings();
            kept.music = on;
            app.saveChildSettings(kept);
        }
        if (on)
            eng.audio.resume(engine::kMusicChannel);
        else
            eng.audio.pause(engine::kMusicChannel);
    }

    bool soundOn_ = true;
    std::array<std::shared_ptr<engine::ImageButton>, kButtons.size()> buttons_;
    std::shared_ptr<Toggle> soundToggle_;
};

}  // namespace

std::unique_ptr<engine::Scene> make_scene_play(App& app) { return std::make_unique<scene_play>(app); }

}  // namespace wordlark
