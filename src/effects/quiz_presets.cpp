/*
 * Keeps three fixed particle looks in constant tables and hands each out by value, so a caller may
 * alter its copy without changing what the next caller gets. Registering them under their names is
 * left to the caller.
 */
#include "effects/quiz_presets.h"

namespace wordlark::quiz_presets {

namespace {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticlePreset;

const ParticlePreset kSparksTable{
    .pictures = {"images/spark.png"},
    .width = 6,
    .height = 24,
    .speed = 150,
    .spread = 90,
    .opacity = 1,
    .fadeOut = -2,
    .fadeOutDelay = 1,
    .scaleOut = -2,
    .scaleOutDelay = 1,
    .faceMotion = true,
    .addEmitterDirection = false,
    .shape = EmissionShape::Disc,
    .radius = 2,
    .removeOffScreen = true,
    .life = 500,
    .blend = BlendMode::Additive,
};

// Starting at opacity 0, a puff is unseen at birth and appears through its fade-in. The far anchor
// makes a wide swing: 16 heights of 128 are 2048 units at scale 1, and about 205 at scale 0.1, so
// changing the height or scale also changes the swing.
const ParticlePreset kSmokeTable{
    .pictures = {"images/smoke.png"},
    .width = 128,
    .height = 128,
    .speed = 50,
    .speedExtra = 25,
    .speedChange = -0.5f,
    .weight = -0.03f,
    .opacity = 0,
    .fadeIn = 1,
    .fadeOut = -0.5f,
    .fadeOutDelay = 500,
    .scale = 0.1f,
    .scaleExtra = 0.75f,
    .scaleIn = 0.64f,
    .scaleOut = -0.01f,
    .scaleOutDelay = 3000,
    .randomRotation = 360,
    .spin = 20,
    .addEmitterDirection = false,
    // Pinned 16 picture heights below its top: the puff swings round its position as it spins and grows.
    .anchorY = 16,
    .life = 4000,
};

// Additive blending sums the light of overlapping flames, so the fire is brightest where they
// crowd together.
const ParticlePreset kFireTable{
    .pictures = {"images/flame.png"},
    .width = 128,
    .height = 128,
    .speed = 0,
    .speedExtra = 25,
    .speedChange = 1,
    .weight = -0.02f,
    .opacity = 0.1f,
    .fadeIn = 3,
    .fadeOut = -1.5f,
    .fadeOutDelay = 500,
    .scale = 0.05f,
    .scaleExtra = 0.5f,
    .scaleIn = 0.5f,
    .scaleOut = -0.75f,
    .scaleOutDelay = 1500,
    .randomRotation = 360,
    .spin = 30,
    .addEmitterDirection = false,
    .shape = EmissionShape::Point,
    .removeOffScreen = true,
    .life = 2000,
    .blend = BlendMode::Additive,
};

}  // namespace

ParticlePreset sparks() { return kSparksTable; }
ParticlePreset smoke() { return kSmokeTable; }
ParticlePreset fire() { return kFireTable; }

}  // namespace wordlark::quiz_presets
