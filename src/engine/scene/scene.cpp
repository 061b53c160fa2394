/*
 * Ties a screen's particle system and owner token to its life.
 */
#include "engine/scene/scene.h"

#include "engine/engine.h"

namespace engine {

Scene::Scene(Engine& engine)
    : eng(engine), view_(std::make_shared<Group>()), particles_(engine.newParticles()) {}

Scene::~Scene() { particles_->removeSelf(); }

void Scene::endOwned() {
    eng.clock.cancelOwner(owner());
    eng.tweens.cancelOwner(owner());
    eng.input.removeOwner(owner());
    particles_->cleanUp();
    // Callbacks wrapped earlier by `whileOwned` see the old token expire; later ones watch the new
    // token.
    life_ = std::make_shared<const int>(0);
}

}  // namespace engine
