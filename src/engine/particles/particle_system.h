#pragma once
// Particle effects built from named presets and named emitters. Each screen has a system of its own (see
// Scene::particles()), so names only have to differ within one screen; the engine draws every system above
// the screen layers and moves each on once a frame, and a screen's system goes when the screen hides.
//
// A preset holds the values of one kind of particle (picture, size, speed, opacity and scale over its life,
// and so on; the defaults below are the values an unset entry takes). An emitter is a named place with a
// direction to which presets are attached, each with a rate, a duration and a delay. Live particles are kept
// in pools, one per preset picture, as parallel arrays (see particle_pool.h); each pool keeps the values its
// particles were born with, so a preset changed through `preset()` affects new particles only.
//
// Opacity is kept within 0..1: a start opacity above 1 starts fully opaque, and a fade-out begins from the
// shown value. Drawing makes one geometry call per picture and blend mode.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/display/display_object.h"
#include "engine/particles/particle_pool.h"
#include "engine/ports/renderer.h"
#include "engine/random.h"

namespace engine {

enum class EmissionShape { Point, Line, Circle, Disc };

// Values of a preset; the defaults are the values an unset entry takes. Presets are written as tables
// with designated initialisers, naming only what differs from these defaults, in this order.
struct ParticlePreset {
    std::vector<std::string> pictures;  // one drawn at random per particle; none: a plain tinted square
    float width = 16, height = 16;
    float speed = 0, speedExtra = 0;      // units per second + random 0..extra
    float speedChange = 0;                // relative change of speed per second
    float spread = 0;                     // degrees, half either side of the emitter's direction
    float weight = 0;                     // 980 x weight units/s^2 downwards; negative rises
    float opacity = 1, opacityExtra = 0;  // shown capped at 1
    float fadeIn = 0;                     // opacity per second while younger than the fade-out delay
    float fadeOut = 0, fadeOutDelay = 0;  // opacity per second (negative) from the delay (ms) on
    float scale = 1, scaleExtra = 0;
    float scaleIn = 0;                      // scale per second while younger than the scale-out delay
    float scaleOut = 0, scaleOutDelay = 0;  // scale per second (negative) from the delay (ms) on
    int randomRotation = 0;                 // whole degrees 1..value at random; 0 none
    float spin = 0;                         // degrees per second
    bool faceMotion = false;                // turned every frame to face its direction of motion
    bool addEmitterDirection = true;        // the emitter's direction is added to the start rotation
    EmissionShape shape = EmissionShape::Point;
    float radius = 0;             // line: 2 x radius across the emitter's direction
    float anchorY = 0.5f;         // fraction of the height pinned to the position (may lie outside 0..1)
    bool removeOffScreen = true;  // removed as soon as its position leaves the content area
    float life = 1000;            // ms
    BlendMode blend = BlendMode::Normal;
    Color tint{1, 1, 1, 1};

    bool operator==(const ParticlePreset&) const = default;
};

class ParticleSystem : public DisplayObject {
public:
    ParticleSystem(Renderer& renderer, Random& rng, Size content);
    ~ParticleSystem() override;

    // Defines a preset, or replaces the values of one with that name.
    void definePreset(const std::string& name, ParticlePreset preset);
    bool hasPreset(const std::string& name) const;
    ParticlePreset* preset(const std::string& name);  // nullptr when unknown; changes apply to new particles

    // Direction in degrees: 0 up, 90 right, 180 down, 270 left. An emitter of an existing name replaces it.
    // A marker that is not hidden shows the emitter's place as a small square.
    void createEmitter(const std::string& name, float x, float y, float direction, bool loop,
                       bool hiddenMarker = true);
    bool hasEmitter(const std::string& name) const;
    // The preset may be defined later; until it exists the attachment emits nothing.
    void attach(const std::string& emitter, const std::string& preset, float ratePerSecond, double durationMs,
                double delayMs);
    // Starts emitting from the beginning of the period (again, when it runs already).
    void start(const std::string& emitter);
    void stop(const std::string& emitter);  // live particles finish their lives
    bool emitting(const std::string& emitter) const;
    void setPosition(const std::string& emitter, float x, float y);
    Vec2 position(const std::string& emitter) const;
    void setDirection(const std::string& emitter, float direction);
    float direction(const std::string& emitter) const;
    // At every update the follower takes the leader's position (its own direction stays); an empty leader
    // ends the following.
    void follow(const std::string& follower, const std::string& leader);
    void removeEmitter(const std::string& emitter);  // its live particles finish their lives
    // Removes every emitter, every preset and every live particle.
    void cleanUp();

    // Moves every particle on by `dtMs`, then lets the emitters emit.
    void update(double dtMs);
    // Diagnostics (unknown emitters and presets) go to `console` while switched on.
    void setDiagnostics(bool on) { diagnostics_ = on; }
    void setConsole(Console* console) { console_ = console; }

    size_t liveParticles() const;
    size_t liveParticles(const std::string& preset) const;
    // Particles born since the system was made.
    std::uint64_t emittedCount() const;
    void forEachParticle(const std::function<void(const ParticleInfo&)>& fn) const;
    // Particles the pools can hold without allocating.
    size_t particleCapacity() const;
    size_t emitterCount() const;
    size_t presetCount() const;
    const char* kind() const override { return "particles"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;

private:
    void note(const std::string& text) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool diagnostics_ = false;
    Console* console_ = nullptr;
};

}  // namespace engine
