#include "effects/lib_particle_jet.h"

namespace wordlark {

namespace {

constexpr float kFlameRate = 20, kSmokeRate = 20;
constexpr double kFlameMs = 99999, kSmokeMs = 9999;

engine::ParticlePreset jetFlame() {
    engine::ParticlePreset p;
    p.pictures = {"images/jetBurst.png"};
    p.width = 32;
    p.height = 8;
    p.speed = 200;
    p.weight = 0;
    p.opacity = 2;  // starts fully opaque
    p.fadeOut = -3;
    p.fadeOutDelay = 1;
    p.scale = 1;
    p.scaleExtra = 0.1f;
    p.scaleOut = -3;
    p.scaleOutDelay = 1;
    p.addEmitterDirection = false;
    p.removeOffScreen = false;
    p.life = 250;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset jetSmoke() {
    engine::ParticlePreset p;
    p.pictures = {"images/jetSmoke.png"};
    p.width = 32;
    p.height = 32;
    p.speed = 50;
    p.weight = -0.05f;
    p.opacity = 0.25f;
    p.opacityExtra = 0.2f;
    p.fadeIn = 0.6f;
    p.fadeOut = -0.4f;
    p.fadeOutDelay = 150;
    p.scale = 0.2f;
    p.scaleExtra = 0.5f;
    p.scaleIn = 5;
    p.scaleOut = -0.2f;
    p.scaleOutDelay = 200;
    p.randomRotation = 360;
    p.spin = 30;
    p.addEmitterDirection = false;
    p.removeOffScreen = false;
    p.life = 7000;
    return p;
}

}  // namespace

void lib_particle_jet::Initialize(engine::ParticleSystem& particles) {
    particles.definePreset(kFlame, jetFlame());
    particles.definePreset(kSmoke, jetSmoke());
}

bool lib_particle_jet::registered(const engine::ParticleSystem& particles) {
    return particles.hasPreset(kFlame) && particles.hasPreset(kSmoke);
}

void lib_particle_jet::jet(engine::ParticleSystem& particles, const std::string& emitterName) {
    particles.attach(emitterName, kFlame, kFlameRate, kFlameMs, 0);
    particles.attach(emitterName, kSmoke, kSmokeRate, kSmokeMs, 0);
}

}  // namespace wordlark
