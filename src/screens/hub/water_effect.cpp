#include "screens/hub/water_effect.h"

namespace wordlark {

namespace {

constexpr float kParticleSize = 128;
constexpr float kRadius = 400;
constexpr float kLifeMs = 4000;
constexpr float kRingsPerSecond = 3;
constexpr float kSparklesPerSecond = 20;
constexpr double kEmissionMs = 5000;

}  // namespace

engine::ParticlePreset WaterEffect::rings() {
    engine::ParticlePreset p;
    p.pictures = {"gfx_particles/water_ring.png"};
    p.width = p.height = kParticleSize;
    p.opacity = 0.75f;
    p.fadeOut = -0.5f;
    p.scale = 0.1f;
    p.scaleExtra = 0.1f;
    p.scaleIn = 2;
    p.addEmitterDirection = false;
    p.shape = engine::EmissionShape::Disc;
    p.radius = kRadius;
    p.life = kLifeMs;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset WaterEffect::sparkles() {
    engine::ParticlePreset p;
    // sparks1 twice in the list: drawn twice as often as the water bump.
    p.pictures = {"gfx_particles/sparks1.png", "gfx_particles/water_bump.png", "gfx_particles/sparks1.png"};
    p.width = p.height = kParticleSize;
    p.speedExtra = 25;
    p.opacity = 0;
    p.opacityExtra = 0.1f;
    p.fadeIn = 0.2f;
    p.fadeOut = -0.5f;
    p.fadeOutDelay = 1000;
    p.randomRotation = 360;
    p.scale = 0.6f;
    p.scaleExtra = 0.3f;
    p.scaleIn = 0.3f;
    p.scaleOut = 0;
    p.scaleOutDelay = 600;
    p.addEmitterDirection = false;
    p.shape = engine::EmissionShape::Disc;
    p.radius = kRadius;
    p.life = kLifeMs;
    p.blend = engine::BlendMode::Additive;
    return p;
}

void WaterEffect::start(float centreX, float centreY) {
    particles_.definePreset(kRings, rings());
    particles_.definePreset(kSparkles, sparkles());
    if (particles_.hasEmitter(kEmitter)) particles_.removeEmitter(kEmitter);
    particles_.createEmitter(kEmitter, centreX, centreY, 0, /*loop=*/true, /*hiddenMarker=*/true);
    particles_.attach(kEmitter, kRings, kRingsPerSecond, kEmissionMs, 0);
    particles_.attach(kEmitter, kSparkles, kSparklesPerSecond, kEmissionMs, 0);
    particles_.start(kEmitter);
}

void WaterEffect::stop() {
    if (particles_.hasEmitter(kEmitter)) particles_.stop(kEmitter);
}

}  // namespace wordlark
