/*
 * Stages the quiz round's effects by pairing pictures in two layers with named emitters, timed by
 * the engine's clock and tweens. setup_effects comes before light_fuse, which places and starts
 * the emitters made there; burn_fuse then shortens the fuse and moves the sparks, and the smoke
 * follows them. The rocket and the ground explosion create their own emitters and see to their own
 * presets. Fuse, bomb and rocket stay in members so that later calls can change or replace them,
 * while faces and popups are left to their layer and their timers.
 */
#include "effects/quiz_effects.h"

#include <algorithm>
#include <cmath>

#include "effects/lib_particle_jet.h"
#include "effects/quiz_presets.h"
#include "engine/engine.h"

namespace wordlark {

namespace {

namespace presets = quiz_presets;

constexpr bool kLoop = true, kOnce = false;
constexpr float kSparkRate = 20, kSmokeRate = 1;
constexpr double kForEver = 99999;
constexpr float kSparkDirection = 60;

// Fuse and bomb.
constexpr const char* kFuse = "images/rope.png";
constexpr float kFuseW = 200, kFuseH = 5, kFuseLeft = 60, kFuseAboveBottom = 10;
// A fuse of 200 units lasts 46 full steps (197.8 units); the 47th burns the last 2.2.
constexpr float kBurnPerStep = 4.3f;
constexpr const char* kBomb = "images/bomb.png";
constexpr float kBombSize = 50, kBombLeft = 30, kBombAboveBottom = 20, kBombTurn = -15;  // anticlockwise

// Faces and the score popup.
constexpr const char* kHappy = "images/face_happy.png";
constexpr const char* kSad = "images/face_sad.png";
constexpr float kFaceSize = 150, kFaceAboveMiddle = 60;
constexpr double kFaceMs = 300;
constexpr const char* kPopupFont = "FONT1";
constexpr const char* kPopupText = "100";
constexpr float kPopupSpacing = -5, kPopupRise = 100;
constexpr engine::Wobble kPopupWobble{15, 0.5f, 0.5f, 8, 16, 300, 1000};

// Rocket.
constexpr const char* kRocket = "images/rocket.png";
constexpr float kRocketW = 80, kRocketH = 75, kRocketStartX = 60;
constexpr float kRocketStepX = 4;                   // units per display frame
constexpr float kBobUnits = 25, kBobDivisor = 500;  // height: H/2 + 25 cos(t / 500)
constexpr float kJetBehind = 30, kJetBelow = 20;
constexpr float kJetDirection = 270;
constexpr double kFlightMs = 2000;

// Ground explosion.
constexpr const char* kExplosionSound = "music/explosion2.aac";
constexpr float kGroundAboveBottom = 20;
constexpr float kFireRate = 10, kGroundSparkRate = 20, kGroundSmokeRate = 10;
constexpr double kFireMs = 500, kGroundSparkMs = 200, kGroundSmokeMs = 200;

}  // namespace

QuizEffects::QuizEffects(engine::Engine& eng, engine::ParticleSystem& particles, engine::Group& effectsLayer,
                         engine::Group& rocketLayer, engine::Owner owner)
    : eng_(eng), particles_(particles), effects_(effectsLayer), rocketLayer_(rocketLayer), owner_(owner) {}

// The rocket's two callbacks capture this, so they must be cancelled before the object goes. The
// face timer captures only a weak pointer and can outlive it.
QuizEffects::~QuizEffects() { cancelPending(); }

void QuizEffects::setup_effects() {
    auto& fx = particles_;
    fx.definePreset(presets::kSparks, presets::sparks());
    fx.definePreset(presets::kSmoke, presets::smoke());
    fx.createEmitter(kSparkEmitter, 0, 0, 0, kLoop);
    fx.createEmitter(kSmokeEmitter, 0, 0, 0, kLoop);
    fx.attach(kSparkEmitter, presets::kSparks, kSparkRate, kForEver, 0);
    fx.attach(kSmokeEmitter, presets::kSmoke, kSmokeRate, kForEver, 0);
    fx.setDirection(kSparkEmitter, kSparkDirection);
    // Only the spark emitter has to be moved from here on; the smoke takes its place from it.
    fx.follow(kSmokeEmitter, kSparkEmitter);
}

void QuizEffects::light_fuse() {
    const float H = eng_.content.height;
    // Lighting again replaces the old pictures, so there is one fuse and one bomb in the layer.
    if (fuse_) fuse_->removeSelf();
    if (bomb_) bomb_->removeSelf();
    fuse_ = eng_.newImage(effects_, kFuse, kFuseW, kFuseH, kFuseLeft, H - kFuseAboveBottom);
    // Anchored at its left end, the fuse keeps that end at x = 60 when its width shrinks, so it is
    // the right end that draws back.
    fuse_->anchor = {0, 0.5f};
    bomb_ = eng_.newImage(effects_, kBomb, kBombSize, kBombSize, kBombLeft, H - kBombAboveBottom);
    bomb_->anchor = {0, 0.5f};
    bomb_->rotation = kBombTurn;
    auto& fx = particles_;
    // The right end of the full fuse: 60 + 200 = 260 across, and level with the fuse 10 units
    // above the bottom.
    fx.setPosition(kSparkEmitter, kFuseLeft + kFuseW, H - kFuseAboveBottom);
    fx.start(kSparkEmitter);
    fx.start(kSmokeEmitter);
}

void QuizEffects::burn_fuse() {
    if (!fuse_) return;
    auto& fx = particles_;
    // Capped at what is left, so the width ends at exactly 0 and never turns negative. Further
    // calls burn 0 and leave the sparks where they are.
    const float burnt = std::min(kBurnPerStep, fuse_->width);
    fuse_->width -= burnt;
    fuse_->x = kFuseLeft;
    const engine::Vec2 at = fx.position(kSparkEmitter);
    // The sparks move by the same amount the fuse lost, which keeps them on its end: after one
    // step the width is 195.7 and the sparks are at 255.7.
    fx.setPosition(kSparkEmitter, at.x - burnt, fuse_->y);
}

void QuizEffects::stop_fuse() {
    auto& fx = particles_;
    fx.stop(kSparkEmitter);
    fx.stop(kSmokeEmitter);
}

// Hides the pictures but keeps them in the layer until light_fuse replaces them. The sparks and
// smoke are separate and end with stop_fuse.
void QuizEffects::hide_bomb() {
    if (fuse_) fuse_->visible = false;
    if (bomb_) bomb_->visible = false;
}

void QuizEffects::placeJet() {
    // Behind means left and below means a larger y: a rocket at (60, 256) has its jet at (30,
    // 276).
    if (rocket_) particles_.setPosition(kRocketEmitter, rocket_->x - kJetBehind, rocket_->y + kJetBelow);
}

void QuizEffects::launch_rocket() {
    auto& fx = particles_;
    // A stop still pending from an earlier flight would otherwise cut this one short, and
    // overwriting its id would leave no way to cancel it.
    cancelPending();
    // A finished flight leaves its rocket in the layer; it is taken out here, at the next launch.
    if (rocket_) rocket_->removeSelf();
    const float H = eng_.content.height;
    rocket_ = eng_.newImage(rocketLayer_, kRocket, kRocketW, kRocketH, kRocketStartX, H / 2);
    fx.createEmitter(kRocketEmitter, 0, 0, kJetDirection, kLoop);
    // Has to precede the jet call, which relies on both presets being there.
    if (!FXLibrary::registered(fx)) FXLibrary::Initialize(fx);
    FXLibrary::jet(fx, kRocketEmitter);
    // The jet starts behind the rocket, not at the corner, before the first frame moves it.
    placeJet();
    fx.start(kRocketEmitter);
    // The frame task holds the rocket weakly, so the task does not keep a replaced rocket alive.
    std::weak_ptr<engine::Image> rocket = rocket_;
    rocketTask_ = eng_.clock.onFrame(
        [this, rocket, H](double now, double) {
            auto r = rocket.lock();
            if (!r) return;
            r->x += kRocketStepX;
            // The phase comes from the clock's time, not from the launch. With H = 512 the height
            // swings between 231 and 281.
            r->y = H / 2 + kBobUnits * static_cast<float>(std::cos(now / kBobDivisor));
            placeJet();
        },
        owner_);
    rocketStop_ = eng_.clock.after(
        kFlightMs,
        [this] {
            eng_.clock.cancel(rocketTask_);
            // Clearing both ids leaves a later cancelPending with no finished task to cancel.
            rocketTask_ = rocketStop_ = {};
            particles_.stop(kRocketEmitter);
        },
        owner_);
}

void QuizEffects::show_face(bool happy) {
    auto face = eng_.newImage(effects_, happy ? kHappy : kSad, kFaceSize, kFaceSize, eng_.content.width / 2,
                              eng_.content.height / 2 - kFaceAboveMiddle);
    // If the layer is emptied before the timer fires, the face is already gone and the callback
    // does nothing.
    std::weak_ptr<engine::Image> weak = face;
    eng_.clock.after(
        kFaceMs,
        [weak] {
            if (auto f = weak.lock()) f->removeSelf();
        },
        owner_);
}

void QuizEffects::show_lasting_sad_face() {
    eng_.newImage(effects_, kSad, kFaceSize, kFaceSize, eng_.content.width / 2,
                  eng_.content.height / 2 - kFaceAboveMiddle);
}

void QuizEffects::show_score_popup(float x, float y) {
    auto text = engine::newBitmapText(eng_, effects_, kPopupFont, kPopupText, x, y, kPopupSpacing);
    if (!text) return;
    text->startWobble(eng_.clock, kPopupWobble, {}, owner_);
    engine::TweenTarget rise;
    // Only y and opacity are given: a popup at y = 300 ends at 200, fully faded. The tween borrows
    // the wobble's duration so that both end together.
    rise.y = y - kPopupRise;
    rise.alpha = 0;
    eng_.tweens.to(text, rise, kPopupWobble.durationMs, engine::Easing::Linear, {}, owner_);
}

void QuizEffects::prepareGroundExplosion() {
    auto& fx = particles_;
    fx.definePreset(presets::kFire, presets::fire());
    // Sparks and smoke may already be registered by setup_effects from the same tables, so they
    // are defined only when absent.
    if (!fx.hasPreset(presets::kSparks)) fx.definePreset(presets::kSparks, presets::sparks());
    if (!fx.hasPreset(presets::kSmoke)) fx.definePreset(presets::kSmoke, presets::smoke());
    // Middle of the bottom edge, 20 units up: (160, 492) on a 320 x 512 content area. It is made
    // to run once, unlike the looping fuse and rocket emitters.
    fx.createEmitter(kGroundEmitter, eng_.content.width / 2, eng_.content.height - kGroundAboveBottom, 0,
                     kOnce);
    fx.attach(kGroundEmitter, presets::kFire, kFireRate, kFireMs, 0);
    fx.attach(kGroundEmitter, presets::kSparks, kGroundSparkRate, kGroundSparkMs, 0);
    fx.attach(kGroundEmitter, presets::kSmoke, kGroundSmokeRate, kGroundSmokeMs, 0);
}

void QuizEffects::setOffGroundExplosion() {
    // A particle clean-up since the screen prepared it removed it: prepare it again.
    if (!particles_.hasEmitter(kGroundEmitter) || !particles_.hasPreset(presets::kFire))
        prepareGroundExplosion();
    particles_.start(kGroundEmitter);
    eng_.audio.playFile(kExplosionSound);
}

void QuizEffects::cancelPending() {
    auto& clock = eng_.clock;
    clock.cancel(rocketTask_);
    clock.cancel(rocketStop_);
    rocketTask_ = rocketStop_ = {};
}

}  // namespace wordlark
