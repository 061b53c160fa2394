#pragma once
// Live particles that share one picture, one blend mode and the preset values they were born with. The
// particles are kept as parallel arrays (one array per quantity) so the per-frame step runs over contiguous
// memory; a particle whose life ends is replaced by the last one (swap-remove), and the arrays keep their
// capacity, so a pool that has warmed up allocates nothing more.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/display/draw_context.h"
#include "engine/geometry.h"

namespace engine {

// The preset values that act over a particle's life, in the units the step uses.
struct PoolParams {
    float width = 16, height = 16;
    float anchorY = 0.5f;
    Color tint{1, 1, 1, 1};
    BlendMode blend = BlendMode::Normal;
    float lifeMs = 1000;
    // Opacity and scale change per second before and after their delays (ms). With no fade-out (or
    // scale-out) the delay is infinite, so the fade-in (scale-in) acts for the whole life.
    float fadeIn = 0, fadeOut = 0, fadeOutDelayMs = 0;
    float scaleIn = 0, scaleOut = 0, scaleOutDelayMs = 0;
    float spin = 0;         // degrees per second
    float speedChange = 0;  // relative change of speed per second
    float gravity = 0;      // units per second squared, downwards
    bool faceMotion = false;
    bool removeOffScreen = true;
};

// A new particle's start values.
struct Spawn {
    float x, y, vx, vy, alpha, scale, rotation;
};

// One particle as read back by monitors and tests.
struct ParticleInfo {
    const std::string* preset;
    const std::string* picture;
    float x, y, vx, vy, ageMs, alpha, scale, rotation;
};

class ParticlePool {
public:
    // Empties the pool and gives it new values; the arrays keep their capacity.
    void reset(std::string preset, std::string picture, const PoolParams& params);
    void clear() { n_ = 0; }

    void add(const Spawn& s);
    // Advances every particle by `dtMs` and removes those whose life ended (past their life, faded out,
    // shrunk below the smallest scale, or, when asked, outside the area 0..w x 0..h).
    void step(float dtMs, Size area);
    // Appends one quad per particle to the context's current batch, placed by `m`, opacity times `alpha`.
    void appendQuads(DrawContext& ctx, const Affine& m, float alpha) const;

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    size_t capacity() const { return x_.size(); }
    const std::string& preset() const { return preset_; }
    const std::string& picture() const { return picture_; }
    const PoolParams& params() const { return params_; }
    ParticleInfo at(size_t i) const;
    float rotation(size_t i) const;  // degrees

    // A pool that takes new particles belongs to its preset's current values; a retired one only lets its
    // particles finish.
    bool accepting = true;

private:
    void grow();
    void removeDead();

    std::string preset_, picture_;
    PoolParams params_;
    size_t n_ = 0;
    // rot_ is the start rotation (spin is added from the age), or, turned to face the motion, the heading.
    std::vector<float> x_, y_, vx_, vy_, age_, alpha_, scale_, rot_;
    std::vector<float> dead_;  // non-zero: the step ended the particle's life
};

}  // namespace engine
