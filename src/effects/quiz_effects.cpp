// Placeholder bodies until the quiz effects land.
#include "effects/quiz_effects.h"

#include "app/app.h"

namespace wordlark {

QuizEffects::QuizEffects(App& app, engine::Group& effectsLayer, engine::Group& rocketLayer, engine::Owner owner)
    : app_(app), effects_(effectsLayer), rocketLayer_(rocketLayer), owner_(owner) {}
QuizEffects::~QuizEffects() = default;
void QuizEffects::setup_effects() {}
void QuizEffects::light_fuse() {}
void QuizEffects::burn_fuse() {}
void QuizEffects::stop_fuse() {}
void QuizEffects::hide_bomb() {}
void QuizEffects::launch_rocket() {}
void QuizEffects::show_face(bool) {}
void QuizEffects::show_score_popup(float, float) {}
void QuizEffects::prepareGroundExplosion() {}
void QuizEffects::setOffGroundExplosion() {}
void QuizEffects::cancelPending() {}

}  // namespace wordlark
