/*
 * Describes two particle presets and runs them from one named emitter in the particle system it is
 * handed. start registers the presets, replaces an emitter of the same name, attaches both presets
 * and only then sets it going. stop halts the emitter without asking for its removal, so the next
 * start may still find it.
 */
#include "screens/hub/water_effect.h"

namespace wordlark {

namespace {

constexpr float kParticleSize = 128;
constexpr float kRadius = 400;
// At the rates below, a 4 s life keeps about 3 x 4 = 12 rings and 20 x 4 = 80 sparkles out at once
// during steady emission.
constexpr float kLifeMs = 4000;
constexpr float kRingsPerSecond = 3;
constexpr float kSparklesPerSecond = 20;
constexpr double kEmissionMs = 5000;

}  // namespace

engine::ParticlePreset WaterEffect::rings() {
    // Designated initialisers must keep the order in which ParticlePreset declares its fields.
    return {
        .pictures = {"gfx_particles/water_ring.png"},
        .width = kParticleSize,
        .height = kParticleSize,
        .opacity = 0.75f,
        .fadeOut = -0.5f,
        .scale = 0.1f,
        .scaleExtra = 0.1f,
        .scaleIn = 2,
        .addEmitterDirection = false,
        .shape = engine::EmissionShape::Disc,
        .radius = kRadius,
        .life = kLifeMs,
        .blend = engine::BlendMode::Additive,
    };
}

engine::ParticlePreset WaterEffect::sparkles() {
    return {
        // sparks1 twice in the list: drawn twice as often as the water bump.
        .pictures = {"gfx_particles/sparks1.png", "gfx_particles/water_bump.png",
                     "gfx_particles/sparks1.png"},
        .width = kParticleSize,
        .height = kParticleSize,
        .speedExtra = 25,
        .opacity = 0,
        .opacityExtra = 0.1f,
        .fadeIn = 0.2f,
        .fadeOut = -0.5f,
        .fadeOutDelay = 1000,
        .scale = 0.6f,
        .scaleExtra = 0.3f,
        .scaleIn = 0.3f,
        .scaleOut = 0,
        .scaleOutDelay = 600,
        .randomRotation = 360,
        .addEmitterDirection = false,
        .shape = engine::EmissionShape::Disc,
        .radius = kRadius,
        .life = kLifeMs,
        .blend = engine::BlendMode::Additive,
    };
}

void WaterEffect::start(float centreX, float centreY) {
    // attach refers to the presets by name, so both are registered before it.
    particles_.definePreset(kRings, rings());
    particles_.definePreset(kSparkles, sparkles());
    if (particles_.hasEmitter(kEmitter)) particles_.removeEmitter(kEmitter);
    particles_.createEmitter(kEmitter, centreX, centreY, 0, /*loop=*/true, /*hiddenMarker=*/true);
    particles_.attach(kEmitter, kRings, kRingsPerSecond, kEmissionMs, 0);
    particles_.attach(kEmitter, kSparkles, kSparklesPerSecond, kEmissionMs, 0);
    particles_.start(kEmitter);
}

void WaterEffect::stop() {
    // With no emitter of that name, this does nothing.
    if (particles_.hasEmitter(kEmitter)) particles_.stop(kEmitter);
}

}  // namespace wordlark
