#include "effects/decoration_presets.h"

namespace wordlark {

engine::ParticlePreset menuBubbles() {
    engine::ParticlePreset p;
    p.pictures = {"images/bubble.png"};
    p.width = p.height = 64;
    p.speed = 150;
    p.spread = 360;
    p.opacity = 0.1f;
    p.fadeIn = 2;
    p.fadeOut = -1;
    p.fadeOutDelay = 1000;
    p.scaleIn = 1.1f;
    p.life = 2000;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset menuStar(engine::Color tint) {
    engine::ParticlePreset p;
    p.pictures = {"images/star.png"};
    p.width = p.height = 8;
    p.opacity = 0;
    p.fadeIn = 2;
    p.fadeOut = -2;
    p.fadeOutDelay = 500;
    p.scale = 1.5f;
    p.scaleOut = -1;
    p.scaleOutDelay = 0;
    p.spin = 360;
    p.shape = engine::EmissionShape::Circle;
    p.radius = 40;
    p.life = 2000;
    p.tint = tint;
    return p;
}

engine::ParticlePreset menuSunspots() {
    engine::ParticlePreset p;
    p.pictures = {"images/jet_flame.png"};
    p.width = p.height = 128;
    p.speed = 15;
    p.speedExtra = 5;
    p.speedChange = 0.3f;
    p.spread = 45;
    p.opacity = 0;
    p.fadeIn = 0.12f;
    p.fadeOut = -0.3f;
    p.fadeOutDelay = 1250;
    p.scale = 0.5f;
    p.scaleExtra = 0.25f;
    p.scaleIn = 0.5f;
    p.anchorY = 1;
    p.life = 3000;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset menuSunFlare() {
    engine::ParticlePreset p;
    p.pictures = {"images/flare.png"};
    p.width = p.height = 128;
    p.spread = 360;
    p.opacity = 0;
    p.fadeIn = 1;
    p.fadeOut = -1;
    p.fadeOutDelay = 1000;
    p.scale = 1;
    p.scaleExtra = 1;
    p.randomRotation = 360;
    p.spin = 5;
    p.addEmitterDirection = false;
    p.shape = engine::EmissionShape::Circle;
    p.radius = 5;
    p.removeOffScreen = false;
    p.life = 3000;
    p.blend = engine::BlendMode::Additive;
    return p;
}

engine::ParticlePreset spellingSparks() {
    engine::ParticlePreset p;
    p.pictures = {"images/spark.png"};
    p.width = 16;
    p.height = 32;
    p.speed = 250;
    p.speedExtra = 0;
    p.speedChange = -2;
    p.spread = 360;
    p.opacity = 1;
    p.fadeOut = -1;
    p.fadeOutDelay = 1;
    p.scale = 0.5f;
    p.scaleExtra = 0.5f;
    p.scaleOut = -4;
    p.scaleOutDelay = 6;
    p.faceMotion = true;
    p.addEmitterDirection = false;
    p.weight = 0;
    p.removeOffScreen = true;
    p.life = 500;
    return p;
}

}  // namespace wordlark
