#include "engine/particles/particle_pool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// A particle is removed once its opacity has fallen to this (zero, give or take rounding) ...
constexpr float kGoneOpacity = 1e-5f;
// ... or its scale below this.
constexpr float kSmallestScale = 0.001f;
// Ages add up frame by frame in floats; a particle this close to the end of its life has reached it.
constexpr float kAgeToleranceMs = 0.01f;
constexpr size_t kFirstCapacity = 64;
constexpr size_t kBlock = 16;  // a power of two that divides every capacity
constexpr float kMsPerSecond = 1000.0f;
constexpr float kDegreesPerRadian = 180.0f / kPi;

// Values of one step that are the same for every particle of a pool.
struct StepConstants {
    float dtMs, dt, velocityFactor, dv;
    float fadeIn, fadeOut, fadeDelay;  // per ms, ms
    float scaleIn, scaleOut, scaleDelay;
    float life, w, h;
    float outsideGoes;
};

// Straight-line arithmetic and selects only (no branches, no reductions), over arrays that do not overlap,
// in whole blocks, so that compilers vectorise it even at their cheapest settings.
void stepAll(size_t n, const StepConstants& k, float* __restrict x, float* __restrict y, float* __restrict vx,
             float* __restrict vy, float* __restrict age, float* __restrict alpha, float* __restrict scale,
             float* __restrict dead) {
    const StepConstants c = k;
    for (size_t i = 0; i < (n & ~(kBlock - 1)); ++i) {
        const float a0 = age[i];
        const float a1 = a0 + c.dtMs;
        age[i] = a1;
        // Milliseconds of this step spent before the fade-out delay, and after it.
        const float fadingIn = std::min(std::max(c.fadeDelay - a0, 0.0f), c.dtMs);
        float op = std::min(alpha[i] + c.fadeIn * fadingIn, 1.0f) + c.fadeOut * (c.dtMs - fadingIn);
        op = std::min(op, 1.0f);
        alpha[i] = op;
        const float growing = std::min(std::max(c.scaleDelay - a0, 0.0f), c.dtMs);
        const float sc = scale[i] + c.scaleIn * growing + c.scaleOut * (c.dtMs - growing);
        scale[i] = sc;
        const float px = x[i] + vx[i] * c.dt;
        const float py = y[i] + vy[i] * c.dt;
        x[i] = px;
        y[i] = py;
        vx[i] = vx[i] * c.velocityFactor;
        vy[i] = vy[i] * c.velocityFactor + c.dv;
        // Selects of floats: compilers turn comparisons of floats into integer flags only with branches.
        float d = a1 >= c.life ? 1.0f : 0.0f;
        d = op <= kGoneOpacity ? 1.0f : d;
        d = sc < kSmallestScale ? 1.0f : d;
        float out = px < 0.0f ? c.outsideGoes : 0.0f;
        out = px > c.w ? c.outsideGoes : out;
        out = py < 0.0f ? c.outsideGoes : out;
        out = py > c.h ? c.outsideGoes : out;
        dead[i] = d > out ? d : out;
    }
}

// True when no particle of the block of kBlock flags has died (0.0f is all zero bits).
bool noneDead(const float* flags) {
    std::uint32_t bits[kBlock];
    std::memcpy(bits, flags, sizeof bits);
    std::uint32_t any = 0;
    for (std::uint32_t b : bits) any |= b;
    return any == 0;
}

}  // namespace

void ParticlePool::reset(std::string preset, std::string picture, const PoolParams& params) {
    preset_ = std::move(preset);
    picture_ = std::move(picture);
    params_ = params;
    n_ = 0;
    accepting = true;
}

void ParticlePool::grow() {
    size_t cap = std::max(kFirstCapacity, capacity() * 2);
    for (auto* v : {&x_, &y_, &vx_, &vy_, &age_, &alpha_, &scale_, &rot_}) v->resize(cap);
    dead_.resize(cap);
}

void ParticlePool::add(const Spawn& s) {
    if (n_ == capacity()) grow();
    size_t i = n_++;
    x_[i] = s.x;
    y_[i] = s.y;
    vx_[i] = s.vx;
    vy_[i] = s.vy;
    age_[i] = 0;
    alpha_[i] = std::min(s.alpha, 1.0f);
    scale_[i] = s.scale;
    rot_[i] = s.rotation;
}

float ParticlePool::rotation(size_t i) const {
    // Spin is worked out from the age, so the step need not touch the rotations.
    return params_.faceMotion ? rot_[i] : rot_[i] + params_.spin * age_[i] / kMsPerSecond;
}

void ParticlePool::step(float dtMs, Size area) {
    if (n_ == 0 || dtMs <= 0) return;
    const PoolParams& p = params_;
    const float dt = dtMs / kMsPerSecond;
    // Rates per ms, so that the part of the step before and after a delay can be weighed exactly.
    const StepConstants k{dtMs,
                          dt,
                          std::exp(p.speedChange * dt),
                          p.gravity * dt,
                          p.fadeIn / kMsPerSecond,
                          p.fadeOut / kMsPerSecond,
                          p.fadeOutDelayMs,
                          p.scaleIn / kMsPerSecond,
                          p.scaleOut / kMsPerSecond,
                          p.scaleOutDelayMs,
                          p.lifeMs - kAgeToleranceMs,
                          area.w,
                          area.h,
                          p.removeOffScreen ? 1.0f : 0.0f};
    // Capacities are whole blocks: the few slots past the last particle are stepped too, and ignored.
    const size_t blocks = (n_ + kBlock - 1) & ~(kBlock - 1);
    stepAll(blocks, k, x_.data(), y_.data(), vx_.data(), vy_.data(), age_.data(), alpha_.data(),
            scale_.data(), dead_.data());
    if (p.faceMotion) {
        for (size_t i = 0; i < n_; ++i)
            if (vx_[i] != 0.0f || vy_[i] != 0.0f) rot_[i] = std::atan2(vx_[i], -vy_[i]) * kDegreesPerRadian;
    }
    removeDead();
}

void ParticlePool::removeDead() {
    size_t i = 0;
    while (i < n_) {
        if ((i & (kBlock - 1)) == 0 && i + kBlock <= n_ && noneDead(&dead_[i])) {
            i += kBlock;
            continue;
        }
        if (dead_[i] == 0.0f) {
            ++i;
            continue;
        }
        // Swap-remove: the last particle takes the place (and is looked at next).
        size_t last = --n_;
        if (i == last) break;
        x_[i] = x_[last];
        y_[i] = y_[last];
        vx_[i] = vx_[last];
        vy_[i] = vy_[last];
        age_[i] = age_[last];
        alpha_[i] = alpha_[last];
        scale_[i] = scale_[last];
        rot_[i] = rot_[last];
        dead_[i] = dead_[last];
    }
}

void ParticlePool::appendQuads(DrawContext& ctx, const Affine& m, float alpha) const {
    if (n_ == 0) return;
    std::vector<Vertex>& vb = ctx.vertexBuffer();
    std::vector<int>& ib = ctx.indexBuffer();
    const size_t vbase = vb.size(), ibase = ib.size();
    vb.resize(vbase + 4 * n_);
    ib.resize(ibase + 6 * n_);
    const PoolParams& p = params_;
    const Color c = p.tint;
    const float opacity = alpha * c.a;
    const float halfW = p.width / 2, top = -p.anchorY * p.height, bottom = top + p.height;
    Vertex* v = vb.data() + vbase;
    int* idx = ib.data() + ibase;
    for (size_t i = 0; i < n_; ++i) {
        const float s = scale_[i];
        const float r = degToRad(rotation(i));
        const float cs = std::cos(r) * s, sn = std::sin(r) * s;
        const Affine q = m * Affine{cs, sn, -sn, cs, x_[i], y_[i]};
        const float a = alpha_[i] * opacity;
        const Vec2 p0 = q.apply({-halfW, top}), p1 = q.apply({halfW, top}), p2 = q.apply({halfW, bottom}),
                   p3 = q.apply({-halfW, bottom});
        v[0] = {p0.x, p0.y, 0, 0, c.r, c.g, c.b, a};
        v[1] = {p1.x, p1.y, 1, 0, c.r, c.g, c.b, a};
        v[2] = {p2.x, p2.y, 1, 1, c.r, c.g, c.b, a};
        v[3] = {p3.x, p3.y, 0, 1, c.r, c.g, c.b, a};
        v += 4;
        const int base = static_cast<int>(vbase + 4 * i);
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base;
        idx[4] = base + 2;
        idx[5] = base + 3;
        idx += 6;
    }
}

ParticleInfo ParticlePool::at(size_t i) const {
    return {&preset_, &picture_, x_[i], y_[i], vx_[i], vy_[i], age_[i], alpha_[i], scale_[i], rotation(i)};
}

}  // namespace engine
