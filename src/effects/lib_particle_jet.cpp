/*
 * Puts the two looks of a jet, flame and smoke, into a particle system and hangs both on an
 * emitter named by the caller. Initialize has to come before jet, because jet passes the presets
 * by name alone; registered tells a caller whether that step is needed again.
 */
#include "effects/lib_particle_jet.h"

namespace wordlark {

namespace {

constexpr float kFlameRate = 20, kSmokeRate = 20;
constexpr double kFlameMs = 99999, kSmokeMs = 9999;

const engine::ParticlePreset kJetFlame{
    .pictures = {"images/jetBurst.png"},
    .width = 32,
    .height = 8,
    .speed = 200,
    .weight = 0,
    .opacity = 2,  // starts fully opaque
    .fadeOut = -3,
    .fadeOutDelay = 1,
    .scale = 1,
    .scaleExtra = 0.1f,
    .scaleOut = -3,
    .scaleOutDelay = 1,
    .addEmitterDirection = false,
    .removeOffScreen = false,
    .life = 250,
    .blend = engine::BlendMode::Additive,
};

const engine::ParticlePreset kJetSmoke{
    .pictures = {"images/jetSmoke.png"},
    .width = 32,
    .height = 32,
    .speed = 50,
    .weight = -0.05f,
    .opacity = 0.25f,
    .opacityExtra = 0.2f,
    .fadeIn = 0.6f,
    .fadeOut = -0.4f,
    .fadeOutDelay = 150,
    .scale = 0.2f,
    .scaleExtra = 0.5f,
    .scaleIn = 5,
    .scaleOut = -0.2f,
    .scaleOutDelay = 200,
    .randomRotation = 360,
    .spin = 30,
    .addEmitterDirection = false,
    .removeOffScreen = false,
    .life = 7000,
};

}  // namespace

void lib_particle_jet::Initialize(engine::ParticleSystem& particles) {
    particles.definePreset(kFlame, kJetFlame);
    particles.definePreset(kSmoke, kJetSmoke);
}

bool lib_particle_jet::registered(const engine::ParticleSystem& particles) {
    return particles.hasPreset(kFlame) && particles.hasPreset(kSmoke);
}

// Both attachments go to the same emitter, so moving, starting or stopping that one emitter
// governs flame and smoke together. The quiz stops it after 2000 ms, long before the smoke's 9999
// ms run out.
void lib_particle_jet::jet(engine::ParticleSystem& particles, const std::string& emitterName) {
    particles.attach(emitterName, kFlame, kFlameRate, kFlameMs, 0);
    particles.attach(emitterName, kSmoke, kSmokeRate, kSmokeMs, 0);
}

}  // namespace wordlark
