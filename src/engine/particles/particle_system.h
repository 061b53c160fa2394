#pragma once
// Placeholder until the particle library lands: the engine only needs a drawable layer that it can
// advance once per frame.
#include "engine/display/display_object.h"
#include "engine/ports/renderer.h"
#include "engine/random.h"

namespace engine {

class ParticleSystem : public DisplayObject {
public:
    ParticleSystem(Renderer& renderer, Random& rng, Size content) : renderer_(renderer), rng_(rng), content_(content) {}
    void update(double /*dtMs*/) {}
    bool updating() const { return updating_; }
    void startUpdates() { updating_ = true; }
    void stopUpdates() { updating_ = false; }
    void cleanUp() {}
    size_t liveParticles() const { return 0; }
    size_t emitterCount() const { return 0; }

private:
    Renderer& renderer_;
    Random& rng_;
    Size content_;
    bool updating_ = false;
};

}  // namespace engine
