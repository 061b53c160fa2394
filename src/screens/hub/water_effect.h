#pragma once
// The quiz hub's water effect: rings and sparkles rising and fading over the whole screen from the looping
// emitter "E1" at the centre, drawn additively above every layer.
#include "engine/particles/particle_system.h"

namespace wordlark {

class WaterEffect {
public:
    static constexpr const char* kEmitter = "E1";
    static constexpr const char* kRings = "Rings";
    static constexpr const char* kSparkles = "Sparkles";

    explicit WaterEffect(engine::ParticleSystem& particles) : particles_(particles) {}

    // Registers the two presets and the emitter at (centreX, centreY) and starts it.
    void start(float centreX, float centreY);
    // Stops emitting; the particles already out live out their life.
    void stop();

    static engine::ParticlePreset rings();
    static engine::ParticlePreset sparkles();

private:
    engine::ParticleSystem& particles_;
};

}  // namespace wordlark
