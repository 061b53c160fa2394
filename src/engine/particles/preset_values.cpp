/*
 * Turns a preset into two sets of numbers: lifetime values that involve no chance, and the start
 * values of one particle, drawn from the generator passed in. Angles are in degrees, with 0
 * pointing up and growing clockwise, while y grows downwards. A draw is taken only where the
 * preset needs one, so under a fixed seed a changed preset also shifts what later draws return.
 */
#include "engine/particles/preset_values.h"

#include <cfloat>
#include <cmath>

namespace engine {

namespace {

// A delay that never comes: without a fade-out (scale-out) the fade-in (scale-in) lasts the whole life.
constexpr float kNever = FLT_MAX;

// The extra is added on top of the base value, not spread around it: base 2 with extra 3 gives 2
// to 5.
float randomUpTo(float extra, Random& rng) {
    return extra == 0 ? 0.0f : static_cast<float>(rng.real()) * extra;
}

}  // namespace

PoolParams poolParams(const ParticlePreset& p) {
    PoolParams q;
    q.width = p.width;
    q.height = p.height;
    q.anchorY = p.anchorY;
    q.tint = p.tint;
    q.blend = p.blend;
    q.lifeMs = p.life;
    q.fadeIn = p.fadeIn;
    q.fadeOut = p.fadeOut;
    // The preset's own delay counts only when a fade-out is set.
    q.fadeOutDelayMs = p.fadeOut == 0 ? kNever : p.fadeOutDelay;
    q.scaleIn = p.scaleIn;
    q.scaleOut = p.scaleOut;
    q.scaleOutDelayMs = p.scaleOut == 0 ? kNever : p.scaleOutDelay;
    q.spin = p.spin;
    q.speedChange = p.speedChange;
    q.gravity = kUnitsPerWeight * p.weight;
    q.faceMotion = p.faceMotion;
    q.removeOffScreen = p.removeOffScreen;
    return q;
}

Spawn spawnParticle(const ParticlePreset& p, const EmitterPlace& at, Random& rng) {
    Spawn s{};
    // Spread is the full width of the cone: direction 90 with spread 40 gives headings from 70 to
    // 110.
    const float heading =
        at.direction + (p.spread == 0 ? 0.0f : (static_cast<float>(rng.real()) - 0.5f) * p.spread);
    const float speed = p.speed + randomUpTo(p.speedExtra, rng);
    const float h = degToRad(heading);
    // Heading 0 gives (0, -speed), straight up; heading 90 gives (speed, 0), to the right.
    s.vx = speed * std::sin(h);
    s.vy = -speed * std::cos(h);

    float ox = 0, oy = 0;
    switch (p.shape) {
        case EmissionShape::Point:
            break;
        case EmissionShape::Line: {
            // Across the emitter's direction: the direction turned a quarter clockwise.
            const float across = (2.0f * static_cast<float>(rng.real()) - 1.0f) * p.radius;
            const float d = degToRad(at.direction);
            ox = across * std::cos(d);
            oy = across * std::sin(d);
            break;
        }
        case EmissionShape::Circle:
        case EmissionShape::Disc: {
            const float angle = static_cast<float>(rng.real()) * 2.0f * kPi;
            // The square root keeps a disc evenly filled: a draw of 0.25 gives half the radius,
            // and that inner circle holds a quarter of the area. Without it particles would crowd
            // the centre.
            const float r = p.shape == EmissionShape::Circle
                                ? p.radius
                                : p.radius * std::sqrt(static_cast<float>(rng.real()));
            ox = r * std::cos(angle);
            oy = r * std::sin(angle);
            break;
        }
    }
    s.x = at.x + ox;
    s.y = at.y + oy;
    s.alpha = p.opacity + randomUpTo(p.opacityExtra, rng);
    s.scale = p.scale + randomUpTo(p.scaleExtra, rng);
    float rotation = p.randomRotation > 0 ? static_cast<float>(rng.integer(1, p.randomRotation)) : 0.0f;
    if (p.addEmitterDirection) rotation += at.direction;
    // Replaces the random and emitter rotation; a particle without speed has no motion to face and
    // keeps them.
    if (p.faceMotion && speed != 0) rotation = heading;
    s.rotation = rotation;
    return s;
}

size_t pickPicture(const ParticlePreset& p, Random& rng) {
    if (p.pictures.size() < 2) return 0;
    return static_cast<size_t>(rng.integer(0, static_cast<int>(p.pictures.size()) - 1));
}

}  // namespace engine
