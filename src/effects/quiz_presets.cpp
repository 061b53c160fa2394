#include "effects/quiz_presets.h"

namespace wordlark::quiz_presets {

engine::ParticlePreset sparks() {
    engine::ParticlePreset p;
    p.pictures = {"images/spark.png"};
    p.width = 6;
    p.height = 24;
    p.speed = 150;
    p.spread = 90;
    p.opacity = 1;
    p.fadeOut = -2;
    p.fadeOutDelay = 1;
    p.scaleOut = -2;
    p.scaleOutDelay = 1;
    p.faceMotion = true;
    p.addEmitterDirection = false;
    p.shape = engine::EmissionShape::Disc;
    p.radius = 2;
    p.removeOffScreen = true;
    p.life = 500;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset smoke() {
    engine::ParticlePreset p;
    p.pictures = {"images/smoke.png"};
    p.width = 128;
    p.height = 128;
    p.speed = 50;
    p.speedExtra = 25;
    p.speedChange = -0.5f;
    p.weight = -0.03f;
    p.opacity = 0;
    p.fadeIn = 1;
    p.fadeOut = -0.5f;
    p.fadeOutDelay = 500;
    p.scale = 0.1f;
    p.scaleExtra = 0.75f;
    p.scaleIn = 0.64f;
    p.scaleOut = -0.01f;
    p.scaleOutDelay = 3000;
    p.randomRotation = 360;
    p.spin = 20;
    p.addEmitterDirection = false;
    // Pinned 16 picture heights below its top: the puff swings round its position as it spins and grows.
    p.anchorY = 16;
    p.life = 4000;
    return p;
}

engine::ParticlePreset fire() {
    engine::ParticlePreset p;
    p.pictures = {"images/flame.png"};
    p.width = 128;
    p.height = 128;
    p.speed = 0;
    p.speedExtra = 25;
    p.speedChange = 1;
    p.weight = -0.02f;
    p.opacity = 0.1f;
    p.fadeIn = 3;
    p.fadeOut = -1.5f;
    p.fadeOutDelay = 500;
    p.scale = 0.05f;
    p.scaleExtra = 0.5f;
    p.scaleIn = 0.5f;
    p.scaleOut = -0.75f;
    p.scaleOutDelay = 1500;
    p.randomRotation = 360;
    p.spin = 30;
    p.addEmitterDirection = false;
    p.shape = engine::EmissionShape::Point;
    p.removeOffScreen = true;
    p.life = 2000;
    p.blend = engine::BlendMode::Additive;
    return p;
}

}  // namespace wordlark::quiz_presets
