#pragma once
// The particle presets of the quiz: the fuse's sparks and smoke, and the fire of the ground explosion.
#include "engine/particles/particle_system.h"

namespace wordlark::quiz_presets {

inline constexpr const char* kSparks = "Sparks";
inline constexpr const char* kSmoke = "Smoke";
inline constexpr const char* kFire = "Fire";

engine::ParticlePreset sparks();
engine::ParticlePreset smoke();
engine::ParticlePreset fire();

}  // namespace wordlark::quiz_presets
