#pragma once
// The quiz round's effects: the bomb with its burning fuse, sparks and smoke; the rocket with its jet; the
// happy and sad faces; the rising "100". The quiz screen hands in its effects and rocket layers.
#include <memory>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/particles/particle_system.h"
#include "engine/time/scheduler.h"

namespace engine {
class Engine;
}

namespace wordlark {

class QuizEffects {
public:
    static constexpr const char* kSparkEmitter = "SparkEmitter";
    static constexpr const char* kSmokeEmitter = "SmokeEmitter";
    static constexpr const char* kRocketEmitter = "rocket";
    static constexpr const char* kGroundEmitter = "GroundEmitter1";

    // Timers and per-frame tasks are started under `owner` (the quiz screen), so the screen can cancel them.
    // The effects' particles live in `particles` (the quiz screen's own system); sizes come from the
    // engine's content area.
    QuizEffects(engine::Engine& eng, engine::ParticleSystem& particles, engine::Group& effectsLayer,
                engine::Group& rocketLayer, engine::Owner owner);
    ~QuizEffects();

    // Registers the sparks and smoke and makes their emitters (nothing starts yet).
    void setup_effects();
    // Draws the fuse and the bomb and starts the sparks and smoke at the fuse's right end.
    void light_fuse();
    // One clock second: the fuse burns 4.3 units shorter from the right, the sparks stay at its end.
    void burn_fuse();
    void stop_fuse();
    void hide_bomb();
    // The rocket flies right for 2000 ms, bobbing, with its jet behind it.
    void launch_rocket();
    // The face, removed 300 ms later.
    void show_face(bool happy);
    // The sad face, kept until the screen is left: the round could not be played.
    void show_lasting_sad_face();
    // "100" centred on the point, wobbling, rising and fading for 1000 ms.
    void show_score_popup(float x, float y);
    // The ground explosion that the screen prepares; sets it off (with its sound).
    void prepareGroundExplosion();
    void setOffGroundExplosion();
    // Stops the rocket's flight and its pending stop (the screen is being left).
    void cancelPending();

    // For tests and the screen.
    std::shared_ptr<engine::Image> fuse() const { return fuse_; }
    std::shared_ptr<engine::Image> bomb() const { return bomb_; }
    std::shared_ptr<engine::Image> rocket() const { return rocket_; }

private:
    void placeJet();

    // The engine, not the app: scenes can be destroyed with the engine after the app object is gone.
    engine::Engine& eng_;
    engine::ParticleSystem& particles_;
    engine::Group& effects_;
    engine::Group& rocketLayer_;
    engine::Owner owner_;
    std::shared_ptr<engine::Image> fuse_, bomb_, rocket_;
    engine::TimerId rocketTask_, rocketStop_;
};

}  // namespace wordlark
