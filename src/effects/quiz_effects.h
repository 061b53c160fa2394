#pragma once
// The quiz round's effects: the bomb with its burning fuse, sparks and smoke; the rocket with its jet; the
// happy and sad faces; the rising "100". The quiz screen hands in its effects and rocket layers.
#include <memory>

#include "engine/display/group.h"
#include "engine/display/image.h"
#include "engine/time/scheduler.h"

namespace wordlark {

class App;

class QuizEffects {
public:
    // Timers and per-frame tasks are started under `owner` (the quiz screen), so the screen can cancel them.
    QuizEffects(App& app, engine::Group& effectsLayer, engine::Group& rocketLayer, engine::Owner owner);
    ~QuizEffects();

    void setup_effects();
    void light_fuse();
    void burn_fuse();
    void stop_fuse();
    void hide_bomb();
    void launch_rocket();
    void show_face(bool happy);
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
    App& app_;
    engine::Group& effects_;
    engine::Group& rocketLayer_;
    engine::Owner owner_;
    std::shared_ptr<engine::Image> fuse_, bomb_, rocket_;
    engine::TaskId rocketTask_ = 0, rocketStop_ = 0;
};

}  // namespace wordlark
