#pragma once
// Particle effects built from named presets and named emitters. One system for the whole run, drawn above
// every screen layer; screens start and stop its per-frame update.
#include <memory>
#include <string>
#include <vector>

#include "engine/display/display_object.h"
#include "engine/ports/renderer.h"
#include "engine/random.h"

namespace engine {

enum class EmissionShape { Point, Line, Circle, Disc };

// Values of a preset; the defaults are the values an unset entry takes.
struct ParticlePreset {
    std::vector<std::string> pictures;  // one drawn at random per particle
    float width = 16, height = 16;
    float speed = 0, speedExtra = 0;      // units per second + random 0..extra
    float speedChange = 0;                // relative change of speed per second
    float spread = 0;                     // degrees, half either side of the emitter's direction
    float weight = 0;                     // 980 x weight units/s^2 downwards; negative rises
    float opacity = 1, opacityExtra = 0;  // shown capped at 1
    float fadeIn = 0;                     // opacity per second while younger than the fade-out delay
    float fadeOut = 0, fadeOutDelay = 0;  // opacity per second (negative) from the delay (ms) on
    float scale = 1, scaleExtra = 0;
    float scaleIn = 0;
    float scaleOut = 0, scaleOutDelay = 0;
    int randomRotation = 0;               // whole degrees 1..value at random; 0 none
    float spin = 0;                       // degrees per second
    bool faceMotion = false;
    bool addEmitterDirection = true;
    EmissionShape shape = EmissionShape::Point;
    float radius = 0;
    float anchorY = 0.5f;                 // fraction of the height pinned to the position
    bool removeOffScreen = true;
    float life = 1000;                    // ms
    BlendMode blend = BlendMode::Normal;
    Color tint{1, 1, 1, 1};
};

class ParticleSystem : public DisplayObject {
public:
    ParticleSystem(Renderer& renderer, Random& rng, Size content);
    ~ParticleSystem() override;

    void definePreset(const std::string& name, ParticlePreset preset);
    bool hasPreset(const std::string& name) const;
    ParticlePreset* preset(const std::string& name);  // nullptr when unknown; changes apply to new particles

    // Direction in degrees: 0 up, 90 right, 180 down, 270 left.
    void createEmitter(const std::string& name, float x, float y, float direction, bool loop, bool hiddenMarker = true);
    bool hasEmitter(const std::string& name) const;
    void attach(const std::string& emitter, const std::string& preset, float ratePerSecond, double durationMs, double delayMs);
    void start(const std::string& emitter);
    void stop(const std::string& emitter);  // live particles finish their lives
    bool emitting(const std::string& emitter) const;
    void setPosition(const std::string& emitter, float x, float y);
    Vec2 position(const std::string& emitter) const;
    void setDirection(const std::string& emitter, float direction);
    void follow(const std::string& follower, const std::string& leader);
    void removeEmitter(const std::string& emitter);
    // Removes every emitter, every preset and every live particle.
    void cleanUp();

    void update(double dtMs);
    bool updating() const { return updating_; }
    void startUpdates() { updating_ = true; }
    void stopUpdates() { updating_ = false; }
    void setDiagnostics(bool on) { diagnostics_ = on; }

    size_t liveParticles() const;
    size_t emitterCount() const;
    size_t presetCount() const;
    const char* kind() const override { return "particles"; }

protected:
    void drawSelf(DrawContext& ctx, const Affine& m, float a) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool updating_ = false;
    bool diagnostics_ = false;
};

}  // namespace engine
