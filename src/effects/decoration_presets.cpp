/*
 * Holds fixed particle settings and hands out copies, so a caller can adjust what it receives
 * without changing the preset for others. Fields a preset doesn't name keep the defaults of
 * ParticlePreset, and the named ones must follow its declaration order, as the language requires
 * of designated initializers.
 */
#include "effects/decoration_presets.h"

namespace wordlark {

namespace {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticlePreset;

const ParticlePreset kMenuBubbles{
    .pictures = {"images/bubble.png"},
    .width = 64,
    .height = 64,
    .speed = 150,
    .spread = 360,
    .opacity = 0.1f,
    .fadeIn = 2,
    .fadeOut = -1,
    .fadeOutDelay = 1000,
    .scaleIn = 1.1f,
    .life = 2000,
    .blend = BlendMode::Additive,
};

// The tint is left out because menuStar sets it for each copy. The speed is left at its default.
const ParticlePreset kMenuStar{
    .pictures = {"images/star.png"},
    .width = 8,
    .height = 8,
    .opacity = 0,
    .fadeIn = 2,
    .fadeOut = -2,
    .fadeOutDelay = 500,
    .scale = 1.5f,
    .scaleOut = -1,
    .scaleOutDelay = 0,
    .spin = 360,
    .shape = EmissionShape::Circle,
    .radius = 40,
    .life = 2000,
};

// Starts at opacity 0 and relies on the fade in to become visible.
const ParticlePreset kMenuSunspots{
    .pictures = {"images/jet_flame.png"},
    .width = 128,
    .height = 128,
    .speed = 15,
    .speedExtra = 5,
    .speedChange = 0.3f,
    .spread = 45,
    .opacity = 0,
    .fadeIn = 0.12f,
    .fadeOut = -0.3f,
    .fadeOutDelay = 1250,
    .scale = 0.5f,
    .scaleExtra = 0.25f,
    .scaleIn = 0.5f,
    .anchorY = 1,
    .life = 3000,
    .blend = BlendMode::Additive,
};

// Unlike the sparks below, these particles are kept when they leave the screen.
const ParticlePreset kMenuSunFlare{
    .pictures = {"images/flare.png"},
    .width = 128,
    .height = 128,
    .spread = 360,
    .opacity = 0,
    .fadeIn = 1,
    .fadeOut = -1,
    .fadeOutDelay = 1000,
    .scale = 1,
    .scaleExtra = 1,
    .randomRotation = 360,
    .spin = 5,
    .addEmitterDirection = false,
    .shape = EmissionShape::Circle,
    .radius = 5,
    .removeOffScreen = false,
    .life = 3000,
    .blend = BlendMode::Additive,
};

// The only preset here that starts at full opacity, so it names no fade in; its life of 500 is
// also the shortest.
const ParticlePreset kSpellingSparks{
    .pictures = {"images/spark.png"},
    .width = 16,
    .height = 32,
    .speed = 250,
    .speedExtra = 0,
    .speedChange = -2,
    .spread = 360,
    .weight = 0,
    .opacity = 1,
    .fadeOut = -1,
    .fadeOutDelay = 1,
    .scale = 0.5f,
    .scaleExtra = 0.5f,
    .scaleOut = -4,
    .scaleOutDelay = 6,
    .faceMotion = true,
    .addEmitterDirection = false,
    .removeOffScreen = true,
    .life = 500,
};

}  // namespace

ParticlePreset menuBubbles() { return kMenuBubbles; }

ParticlePreset menuStar(engine::Color tint) {
    // Tinting a local copy leaves the shared constant as it is, so stars of different colours can
    // be requested in turn.
    ParticlePreset star = kMenuStar;
    star.tint = tint;
    return star;
}

ParticlePreset menuSunspots() { return kMenuSunspots; }
ParticlePreset menuSunFlare() { return kMenuSunFlare; }
ParticlePreset spellingSparks() { return kSpellingSparks; }

}  // namespace wordlark
