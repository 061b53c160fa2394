#pragma once
// How a preset's values become the lifetime values of a pool and the start values of a new particle.
#include <cstddef>

#include "engine/particles/particle_pool.h"
#include "engine/particles/particle_system.h"
#include "engine/random.h"

namespace engine {

// Vertical acceleration of a preset of weight 1, units per second squared.
inline constexpr float kUnitsPerWeight = 980.0f;

struct EmitterPlace {
    float x, y, direction;
};

PoolParams poolParams(const ParticlePreset& preset);
// Start values of one particle born at an emitter.
Spawn spawnParticle(const ParticlePreset& preset, const EmitterPlace& at, Random& rng);
// Which of the preset's pictures a new particle shows (0 when it has one or none).
size_t pickPicture(const ParticlePreset& preset, Random& rng);

}  // namespace engine
