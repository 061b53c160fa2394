// The particle library: preset values over a particle's life, emitters, attachments and their timing,
// following, clean-up, drawing in batches, and storage that stops growing once warm.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "effects/decoration_presets.h"
#include "effects/lib_particle_jet.h"
#include "effects/quiz_presets.h"
#include "engine/particles/particle_system.h"
#include "unit/recording_renderer.h"

namespace {

using engine::BlendMode;
using engine::EmissionShape;
using engine::ParticleInfo;
using engine::ParticlePreset;
using wordlark::testing::RecordingRenderer;

// One frame at 60 per second, about 16.67 ms. Expected values throughout are worked out from it,
// so a rate of 60 per second gives one particle a frame.
constexpr double kFrame = 1000.0 / 60.0;
// The default area is small enough for particles to leave it. Tests that need every particle to
// survive pass 100000 x 100000 and work near the middle.
constexpr float kW = 320, kH = 512;

// Holds a particle system with the renderer and random source it is built on. Members are
// constructed in the order they are declared, so both exist before `ps` and outlive it. The fixed
// seed repeats the same random draws on each run, which the range and share checks lean on.
struct Rig {
    explicit Rig(engine::Size area = {kW, kH}) : ps(renderer, rng, area) { rng.seed(7); }
    RecordingRenderer renderer;
    engine::Random rng;
    engine::ParticleSystem ps;

    void frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) ps.update(dt);
    }
    // Frames of `dt` until exactly `ms` have passed (the last one shorter when needed).
    void run(double ms, double dt = kFrame) {
        // The tolerance of 1e-9 absorbs rounding from repeated subtraction, so a whole number of
        // frames does not end with an extra update of almost no length. run(40) makes two full
        // frames and one of about 6.67 ms.
        double left = ms;
        while (left >= dt - 1e-9) {
            ps.update(dt);
            left -= dt;
        }
        if (left > 1e-9) ps.update(left);
    }
    // Collects the values into a new vector, so a test can index particles and compare them with
    // later states.
    std::vector<ParticleInfo> particles() const {
        std::vector<ParticleInfo> out;
        ps.forEachParticle([&](const ParticleInfo& p) { out.push_back(p); });
        return out;
    }
    // One particle, born at the next update, from an emitter at (x, y) facing `direction`.
    void emitOne(const std::string& preset, float x = kW / 2, float y = kH / 2, float direction = 0) {
        // A rate of 1000 per second over a period of 1 ms gives exactly one particle, and without
        // a loop no second one follows. start() emits nothing by itself: callers run one frame to
        // have the particle born, at age 0.
        ps.createEmitter("one", x, y, direction, false);
        ps.attach("one", preset, 1000, 1, 0);
        ps.start("one");
    }
    void draw() {
        // Calls of an earlier draw are dropped, so the recorded list holds this pass alone. With
        // the default transform, vertex positions can be compared directly with particle
        // positions.
        renderer.calls.clear();
        engine::DrawContext ctx(renderer);
        ps.draw(ctx, engine::Affine{}, 1);
    }
};

// The age at which a lone particle of the preset is gone, in frames of 60 per second.
double lifetime(const ParticlePreset& preset) {
    // The huge area keeps a moving particle from being removed at an edge, which would pass for
    // the end of its life.
    Rig rig({100000, 100000});
    rig.ps.definePreset("p", preset);
    rig.emitOne("p", 50000, 50000);
    // The particle is born in this frame with age 0, so the count of frames starts after it.
    rig.frames(1);
    EXPECT_EQ(rig.ps.liveParticles(), 1u);
    double age = 0;
    // The cap of 1000 frames, about 16.7 s, ends the loop for a preset whose particle never goes;
    // the upper bound in the test then fails instead of the run hanging.
    for (int i = 0; i < 1000 && rig.ps.liveParticles() > 0; ++i) {
        rig.frames(1);
        age += kFrame;
    }
    return age;
}

// ---- a particle's life ------------------------------------------------------------------------------

struct LifeCase {
    const char* name;
    ParticlePreset preset;
    // lifetime() counts whole frames, so a window is normally one frame wide on either side: an
    // end at 1000 ms accepts 983.3 to 1016.7.
    double goneFrom, goneBy;  // ms of age
};

TEST(ParticleLife, EachPresetLivesAsItsValuesSay) {
    // A particle goes at its life or once it has faded or shrunk to nothing, whichever comes
    // first. For the fire that is 500 ms until the fade starts plus 667 ms of fading, so 1167 ms.
    // The spelling spark has a wider window, 125 to 250 ms of shrinking after the first 6 ms.
    const LifeCase cases[] = {
        {"star: fades in 500 ms and out 500 ms", wordlark::menuStar({1, 1, 1, 1}), 1000 - kFrame,
         1000 + kFrame},
        {"bubble: removed at its life", wordlark::menuBubbles(), 2000 - kFrame, 2000 + kFrame},
        {"sunspot: faded out at 1.75 s", wordlark::menuSunspots(), 1750 - kFrame, 1750 + kFrame},
        {"flare: faded out at 2 s", wordlark::menuSunFlare(), 2000 - kFrame, 2000 + kFrame},
        {"spelling spark: shrunk away", wordlark::spellingSparks(), 6 + 125 - kFrame, 6 + 250 + kFrame},
        {"quiz spark: its life", wordlark::quiz_presets::sparks(), 500 - kFrame, 500 + kFrame},
        {"smoke: faded out at 1.5 s", wordlark::quiz_presets::smoke(), 1500 - kFrame, 1500 + kFrame},
        {"fire: opaque at 500 ms, faded 667 ms later", wordlark::quiz_presets::fire(), 1167 - kFrame,
         1167 + kFrame},
        {"unset values: 1000 ms", ParticlePreset{}, 1000 - kFrame, 1000 + kFrame},
    };
    for (const auto& c : cases) {
        double gone = lifetime(c.preset);
        EXPECT_GE(gone, c.goneFrom) << c.name;
        EXPECT_LE(gone, c.goneBy) << c.name;
    }
}

// Ages close to the two turning points, 440 to 455 ms and 1000 to 1020 ms, are left unchecked,
// since a frame there may fall on either side of the change.
TEST(ParticleLife, BubbleIsFullyOpaqueFromAbout450To1000Ms) {
    Rig rig({100000, 100000});
    rig.ps.definePreset("Bubbles", wordlark::menuBubbles());
    rig.emitOne("Bubbles", 50000, 50000);
    rig.frames(1);
    while (rig.ps.liveParticles() > 0) {
        const ParticleInfo p = rig.particles().at(0);
        if (p.ageMs < 440) {
            EXPECT_LT(p.alpha, 1.0f) << p.ageMs;
        } else if (p.ageMs > 455 && p.ageMs <= 1000) {
            EXPECT_FLOAT_EQ(p.alpha, 1.0f) << p.ageMs;
        } else if (p.ageMs > 1020) {
            EXPECT_LT(p.alpha, 1.0f) << p.ageMs;
        }
        // Ninety frames make 1500 ms, so one pass of the loop lands here. It is halfway through a
        // fade from 1 at 1000 ms to 0 at 2000 ms.
        if (std::fabs(p.ageMs - 1500) < 1) {
            EXPECT_NEAR(p.alpha, 0.5f, 0.01f);
        }
        rig.frames(1);
    }
}

// Opacity and scale run independently: the fade turns round at 500 ms while the scale falls
// steadily from 1.5, reaching 1.5 - 1 x 0.5 = 1.0 at the same moment.
TEST(ParticleLife, StarBrightestAtHalfItsLifeAndShrinksFromBirth) {
    Rig rig({100000, 100000});
    rig.ps.definePreset("star", wordlark::menuStar({1, 1, 1, 1}));
    rig.emitOne("star", 50000, 50000);
    rig.frames(31);  // born at the first, 500 ms old at the last
    ParticleInfo p = rig.particles().at(0);
    EXPECT_NEAR(p.ageMs, 500, 0.01);
    EXPECT_NEAR(p.alpha, 1.0f, 1e-4f);
    EXPECT_NEAR(p.scale, 1.0f, 1e-4f);  // 1.5 - 1 per second
}

// The start value has to be limited before the fade is applied. If 2 were kept and only limited
// for drawing, the particle would still show as 1 after 100 ms, because 2 - 0.297 is above 1.
TEST(ParticleLife, StartOpacityAboveOneShowsAsOneAndFadesFromThere) {
    Rig rig;
    ParticlePreset p;
    p.opacity = 2;
    p.fadeOut = -3;
    p.fadeOutDelay = 1;
    rig.ps.definePreset("p", p);
    rig.emitOne("p");
    rig.frames(1);
    EXPECT_FLOAT_EQ(rig.particles().at(0).alpha, 1.0f);
    // The delay of 1 ms leaves 99 ms of fading at 3 per second, so 0.297 is gone and about 0.703
    // remains.
    rig.frames(6);  // 100 ms old
    EXPECT_NEAR(rig.particles().at(0).alpha, 1.0f - 3 * 0.099f, 1e-3f);
    rig.draw();
    for (const auto& call : rig.renderer.calls)
        for (const auto& v : call.vertices) EXPECT_LE(v.a, 1.0f);
}

// With no fade-out or scale-out set, the delays must not end the growth at 100 ms. After 800 ms
// the opacity is 0.5 x 0.8 = 0.4 and the scale 1 + 1 x 0.8 = 1.8; stopping at the delay would give
// 0.05 and 1.1.
TEST(ParticleLife, FadeInActsForTheWholeLifeWithoutFadeOut) {
    Rig rig({100000, 100000});
    ParticlePreset p;
    p.opacity = 0;
    p.fadeIn = 0.5f;
    p.fadeOutDelay = 100;  // no fade-out: the delay does not matter
    p.scaleIn = 1;
    p.scaleOutDelay = 100;
    rig.ps.definePreset("p", p);
    rig.emitOne("p", 50000, 50000);
    rig.frames(1);
    rig.run(800);
    ParticleInfo q = rig.particles().at(0);
    EXPECT_NEAR(q.alpha, 0.4f, 1e-3f);
    EXPECT_NEAR(q.scale, 1.8f, 1e-3f);
}

TEST(ParticleLife, ScaleBelowAThousandthIsRemoved) {
    Rig rig;
    ParticlePreset p;
    p.scale = 0.01f;
    p.scaleOut = -0.01f;
    p.scaleOutDelay = 0;
    // A life far longer than the test, so only the scale can remove the particle.
    p.life = 5000;
    rig.ps.definePreset("p", p);
    rig.emitOne("p");
    rig.frames(1);
    rig.run(880);  // 0.0012 left
    EXPECT_EQ(rig.ps.liveParticles(), 1u);
    // At 920 ms the scale is 0.01 - 0.0092 = 0.0008, below the limit of 0.001 though not yet zero.
    rig.run(40);
    EXPECT_EQ(rig.ps.liveParticles(), 0u);
}

// ---- motion -----------------------------------------------------------------------------------------

TEST(ParticleMotion, DirectionZeroIsUpAndNinetyIsRight) {
    struct Case {
        float direction, vx, vy;
    } cases[] = {{0, 0, -100}, {90, 100, 0}, {180, 0, 100}, {270, -100, 0}, {45, 70.71f, -70.71f}};
    for (const auto& c : cases) {
        Rig rig;
        ParticlePreset p;
        p.speed = 100;
        rig.ps.definePreset("p", p);
        rig.emitOne("p", kW / 2, kH / 2, c.direction);
        rig.frames(1);
        ParticleInfo q = rig.particles().at(0);
        EXPECT_NEAR(q.vx, c.vx, 0.01f) << c.direction;
        EXPECT_NEAR(q.vy, c.vy, 0.01f) << c.direction;
        EXPECT_FLOAT_EQ(q.rotation, c.direction) << "the emitter's direction is added by default";
    }
}

// The spread is the full width of the fan, centred on the emitter's direction: 90 around 90 gives
// headings from 45 to 135. The extra speed only adds, so speeds lie between 100 and 150.
TEST(ParticleMotion, SpreadAndExtraSpeedStayWithinTheirRanges) {
    Rig rig({100000, 100000});
    ParticlePreset p;
    p.speed = 100;
    p.speedExtra = 50;
    p.spread = 90;
    rig.ps.definePreset("p", p);
    rig.ps.createEmitter("e", 50000, 50000, 90, true);
    rig.ps.attach("e", "p", 60000, 99999, 0);
    rig.ps.start("e");
    rig.frames(1);
    // 60000 per second for one sixtieth of a second is 1000 births in a single frame, enough
    // samples to come close to both ends of each range.
    ASSERT_EQ(rig.ps.liveParticles(), 1000u);
    float lowest = 360, highest = -360, slowest = 1e9f, fastest = 0;
    for (const auto& q : rig.particles()) {
        // The inverse of the heading rule, with 0 up and 90 right, which is why vx comes first and
        // vy is negated.
        float heading = std::atan2(q.vx, -q.vy) * 180 / engine::kPi;
        float speed = std::hypot(q.vx, q.vy);
        lowest = std::min(lowest, heading);
        highest = std::max(highest, heading);
        slowest = std::min(slowest, speed);
        fastest = std::max(fastest, speed);
    }
    EXPECT_GE(lowest, 45 - 1e-3f);
    EXPECT_LE(highest, 135 + 1e-3f);
    // The bounds above would also hold if all particles flew straight ahead, so these checks prove
    // that the range is really used.
    EXPECT_LT(lowest, 50);
    EXPECT_GT(highest, 130);
    EXPECT_GE(slowest, 100);
    EXPECT_LE(fastest, 150);
    EXPECT_GT(fastest - slowest, 40);
}

// A negative weight makes the particle rise. With weight 1 it reaches 980 units per second after
// one second and has fallen 490; the tolerances leave room for motion summed up frame by frame.
TEST(ParticleMotion, WeightAcceleratesAt980UnitsPerWeight) {
    struct Case {
        float weight;
    } cases[] = {{1}, {-0.03f}, {0.5f}};
    for (const auto& c : cases) {
        Rig rig({100000, 100000});
        ParticlePreset p;
        p.weight = c.weight;
        p.life = 5000;
        rig.ps.definePreset("p", p);
        rig.emitOne("p", 50000, 50000);
        rig.frames(1);
        rig.run(1000);
        ParticleInfo q = rig.particles().at(0);
        EXPECT_NEAR(q.vy, 980 * c.weight, 0.01f * 980);
        EXPECT_NEAR(q.y - 50000, 980 * c.weight / 2, 0.02f * 980) << "fallen half g t^2";
    }
}

// The speed follows 100 x e^(change x t), so after one second -2 leaves 13.53 and 1 gives 271.8.
// The tolerance of 0.1 demands the exponential itself: multiplying by 1 + change x dt each frame
// would end near 13.08 for -2.
TEST(ParticleMotion, SpeedChangeIsRelativeToTheSpeed) {
    for (float change : {-2.0f, -0.5f, 1.0f}) {
        Rig rig({100000, 100000});
        ParticlePreset p;
        p.speed = 100;
        p.speedChange = change;
        p.life = 5000;
        rig.ps.definePreset("p", p);
        rig.emitOne("p", 50000, 50000, 90);
        rig.frames(1);
        rig.run(1000);
        EXPECT_NEAR(rig.particles().at(0).vx, 100 * std::exp(change), 0.1f) << change;
    }
}

TEST(ParticleMotion, SpinAndRandomStartRotation) {
    Rig rig;
    ParticlePreset p;
    p.randomRotation = 4;
    p.spin = 90;
    p.addEmitterDirection = false;
    rig.ps.definePreset("p", p);
    rig.ps.createEmitter("e", kW / 2, kH / 2, 200, true);
    rig.ps.attach("e", "p", 6000, 99999, 0);
    // 6000 per second gives 100 particles in the first frame, so each of the four start values is
    // practically certain to turn up.
    rig.ps.start("e");
    rig.frames(1);
    std::set<int> starts;
    for (const auto& q : rig.particles()) starts.insert(static_cast<int>(q.rotation));
    // Newborn particles have not spun yet; a frame of spin would already add 1.5 degrees. The
    // emitter's 200 degrees are absent because adding its direction is switched off.
    EXPECT_EQ(starts, (std::set<int>{1, 2, 3, 4})) << "whole degrees from 1 up to the value";

    Rig added;
    p.addEmitterDirection = true;
    added.ps.definePreset("p", p);
    added.emitOne("p", kW / 2, kH / 2, 200);
    added.frames(1);
    float r0 = added.particles().at(0).rotation;
    EXPECT_GE(r0, 201);
    EXPECT_LE(r0, 204);
    added.run(500);
    // Spin adds to the start rotation: 90 degrees per second for 500 ms is 45.
    EXPECT_NEAR(added.particles().at(0).rotation, r0 + 45, 0.01f);
}

// Facing the motion takes precedence over the random start rotation, so the newborn stands at
// exactly 90 although up to 90 random degrees are set.
TEST(ParticleMotion, TurnedToFaceTheMotionAsItCurves) {
    Rig rig({100000, 100000});
    ParticlePreset p;
    p.speed = 100;
    p.weight = 0.2f;
    p.faceMotion = true;
    p.randomRotation = 90;
    rig.ps.definePreset("p", p);
    rig.emitOne("p", 50000, 50000, 90);
    rig.frames(1);
    EXPECT_NEAR(rig.particles().at(0).rotation, 90, 0.01f);
    for (int i = 0; i < 30; ++i) {
        rig.frames(1);
        ParticleInfo q = rig.particles().at(0);
        EXPECT_NEAR(q.rotation, std::atan2(q.vx, -q.vy) * 180 / engine::kPi, 0.01f);
    }
    // Weight 0.2 adds 196 units per second each second. After 30 frames vy is about 98 against a
    // vx of 100, a heading near 134 degrees.
    EXPECT_GT(rig.particles().at(0).rotation, 100) << "falls and turns downwards";
}

// 500 particles are measured in the frame of their birth, before any motion can blur the shape.
// Line and disc must reach both the middle and the edge, while on the circle the nearest and the
// farthest are both at the radius.
TEST(ParticleMotion, EmissionShapes) {
    struct Case {
        EmissionShape shape;
        const char* name;
    } cases[] = {{EmissionShape::Point, "point"},
                 {EmissionShape::Line, "line"},
                 {EmissionShape::Circle, "circle"},
                 {EmissionShape::Disc, "disc"}};
    const float cx = 160, cy = 256, r = 40;
    for (const auto& c : cases) {
        Rig rig;
        ParticlePreset p;
        p.shape = c.shape;
        p.radius = r;
        rig.ps.definePreset("p", p);
        rig.ps.createEmitter("e", cx, cy, 90, true);  // facing right: the line stands upright
        rig.ps.attach("e", "p", 30000, 99999, 0);
        rig.ps.start("e");
        rig.frames(1);
        float nearest = 1e9f, farthest = 0;
        for (const auto& q : rig.particles()) {
            float d = std::hypot(q.x - cx, q.y - cy);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
            if (c.shape == EmissionShape::Line) {
                EXPECT_NEAR(q.x, cx, 1e-3f) << "across the direction";
            }
        }
        switch (c.shape) {
            case EmissionShape::Point:
                EXPECT_FLOAT_EQ(farthest, 0);
                break;
            case EmissionShape::Line:
            case EmissionShape::Disc:
                EXPECT_LE(farthest, r + 1e-3f) << c.name;
                EXPECT_GT(farthest, r * 0.95f) << c.name;
                EXPECT_LT(nearest, r * 0.1f) << c.name;
                break;
            case EmissionShape::Circle:
                EXPECT_NEAR(nearest, r, 1e-3f);
                EXPECT_NEAR(farthest, r, 1e-3f);
                break;
        }
    }
}

TEST(ParticleMotion, RemovedOffScreenUnlessToldOtherwise) {
    for (bool removed : {true, false}) {
        Rig rig;
        ParticlePreset p;
        p.speed = 1000;
        p.removeOffScreen = removed;
        rig.ps.definePreset("p", p);
        rig.emitOne("p", kW - 5, kH / 2, 90);
        rig.frames(1);
        EXPECT_EQ(rig.ps.liveParticles(), 1u);
        // The particle is born at x = 315, inside the area of 320, and one frame at speed 1000
        // takes it to about 331.7.
        rig.frames(1);  // 16 units further: past the right edge
        EXPECT_EQ(rig.ps.liveParticles(), removed ? 0u : 1u);
    }
}

// ---- emitters ---------------------------------------------------------------------------------------

TEST(Emitters, RateFractionsCarryOverBetweenFrames) {
    struct Case {
        float rate;
        double ms, frameMs;
        uint64_t expected;
    } cases[] = {
        {3, 1000, kFrame, 3},     {3, 1000, 1000.0 / 30, 3}, {0.5f, 4000, kFrame, 2},
        {7.5f, 2000, kFrame, 15}, {100, 1000, kFrame, 100},  {3, 1000, 7, 3},
        {2.5f, 1000, 1000, 2},    {20, 50, 50, 1},
    };
    for (const auto& c : cases) {
        Rig rig({100000, 100000});
        ParticlePreset p;
        p.life = 100000;
        rig.ps.definePreset("p", p);
        rig.ps.createEmitter("e", 50000, 50000, 0, false);
        rig.ps.attach("e", "p", c.rate, 99999, 0);
        rig.ps.start("e");
        rig.run(c.ms, c.frameMs);
        EXPECT_EQ(rig.ps.emittedCount(), c.expected) << c.rate << " per second over " << c.ms << " ms";
    }
}

TEST(Emitters, SpellingBurstGivesFortySparksPerStart) {
    Rig rig;
    rig.ps.definePreset("Sparks", wordlark::spellingSparks());
    rig.ps.createEmitter("SparkEmitter", kW / 2, kH / 2, 0, false);
    rig.ps.attach("SparkEmitter", "Sparks", 100, 400, 0);
    rig.ps.start("SparkEmitter");
    rig.run(1000);
    EXPECT_EQ(rig.ps.emittedCount(), 40u);
    EXPECT_FALSE(rig.ps.emitting("SparkEmitter")) << "no loop: stops after its period";
    rig.ps.start("SparkEmitter");
    rig.run(200);
    // The restart replaces the running period and does not add to it. The first 200 ms gave 20
    // sparks, the 20 still due are dropped, and a full 40 follow.
    rig.ps.start("SparkEmitter");  // started again mid-burst: a fresh period
    rig.run(1000);
    EXPECT_EQ(rig.ps.emittedCount(), 40u + 20u + 40u);
}

TEST(Emitters, DelayHoldsEmissionBack) {
    Rig rig;
    rig.ps.definePreset("p", ParticlePreset{});
    rig.ps.createEmitter("e", kW / 2, kH / 2, 0, false);
    rig.ps.attach("e", "p", 10, 1000, 500);
    rig.ps.start("e");
    rig.run(500);
    EXPECT_EQ(rig.ps.emittedCount(), 0u);
    // An emitter that is still waiting out a delay counts as emitting. The period starts after the
    // delay, so this one runs from 500 to 1500 ms and gives 10.
    EXPECT_TRUE(rig.ps.emitting("e"));
    rig.run(1000);
    EXPECT_EQ(rig.ps.emittedCount(), 10u);
    EXPECT_FALSE(rig.ps.emitting("e"));
}

// One cycle lasts until the latest end of delay plus period, here 500 + 500 = 1000 ms. The 4000 ms
// in all are four cycles, so a gives 4 x 20 and b 4 x 5; a looping on its own every 200 ms would
// give far more.
TEST(Emitters, LoopStartsAgainWhenEveryAttachmentsPeriodHasEnded) {
    for (bool loop : {true, false}) {
        Rig rig({100000, 100000});
        ParticlePreset a, b;
        a.life = b.life = 100000;
        rig.ps.definePreset("a", a);
        rig.ps.definePreset("b", b);
        rig.ps.createEmitter("e", 50000, 50000, 0, loop);
        rig.ps.attach("e", "a", 100, 200, 0);   // 20 in its first 200 ms
        rig.ps.attach("e", "b", 10, 500, 500);  // 5 from 500 to 1000 ms
        rig.ps.start("e");
        // One millisecond short of the end, b has earned 10 x 0.499 = 4.99 particles, which counts
        // as 4.
        rig.run(999);
        EXPECT_EQ(rig.ps.liveParticles("a"), 20u);
        EXPECT_EQ(rig.ps.liveParticles("b"), 4u);
        rig.run(1);
        EXPECT_EQ(rig.ps.liveParticles("b"), 5u);
        rig.run(3000);
        EXPECT_EQ(rig.ps.liveParticles("a"), loop ? 80u : 20u) << "a restarts only once b has ended too";
        EXPECT_EQ(rig.ps.liveParticles("b"), loop ? 20u : 5u);
        EXPECT_EQ(rig.ps.emitting("e"), loop);
    }
}

// Three cycles of 5 s give 3 x 15 = 45 rings and 20 x 15 = 300 sparkles, so the change from one
// cycle to the next may neither lose nor repeat a particle.
TEST(Emitters, HubWaterLoopsEveryFiveSeconds) {
    Rig rig({100000, 100000});
    ParticlePreset rings, sparkles;
    rings.life = sparkles.life = 100000;
    sparkles.pictures = {"gfx_particles/sparks1.png", "gfx_particles/water_bump.png",
                         "gfx_particles/sparks1.png"};
    rig.ps.definePreset("Rings", rings);
    rig.ps.definePreset("Sparkles", sparkles);
    rig.ps.createEmitter("E1", 50000, 50000, 0, true);
    rig.ps.attach("E1", "Rings", 3, 5000, 0);
    rig.ps.attach("E1", "Sparkles", 20, 5000, 0);
    rig.ps.start("E1");
    rig.run(15000);
    EXPECT_EQ(rig.ps.liveParticles("Rings"), 45u);
    EXPECT_EQ(rig.ps.liveParticles("Sparkles"), 300u);
    size_t sparks = 0;
    rig.ps.forEachParticle(
        [&](const ParticleInfo& p) { sparks += *p.picture == "gfx_particles/sparks1.png"; });
    EXPECT_NEAR(static_cast<double>(sparks) / 300, 2.0 / 3, 0.1)
        << "a picture listed twice is drawn twice as often";
}

// Particles of this preset live 1000 ms and the last is born at about 500 ms. At 1400 ms the
// youngest are still alive, and at 1510 ms the last has gone.
TEST(Emitters, StopEndsEmissionWhileLiveParticlesFinish) {
    Rig rig;
    rig.ps.definePreset("p", ParticlePreset{});
    rig.ps.createEmitter("e", kW / 2, kH / 2, 0, true);
    rig.ps.attach("e", "p", 30, 99999, 0);
    rig.ps.start("e");
    rig.run(500);
    size_t live = rig.ps.liveParticles();
    EXPECT_EQ(live, 15u);
    rig.ps.stop("e");
    EXPECT_FALSE(rig.ps.emitting("e"));
    rig.run(900);
    EXPECT_EQ(rig.ps.emittedCount(), 15u);
    EXPECT_GT(rig.ps.liveParticles(), 0u);
    rig.run(110);
    EXPECT_EQ(rig.ps.liveParticles(), 0u);
}

// Positions must be passed along the whole chain within one update, or the tail would trail a
// frame behind. The leader has no attachments and is never started, yet it can be followed.
TEST(Emitters, FollowerSitsOnItsLeaderAfterEachUpdate) {
    Rig rig;
    rig.ps.definePreset("p", ParticlePreset{});
    rig.ps.createEmitter("leader", 0, 0, 60, true);
    rig.ps.createEmitter("follower", 0, 0, 0, true);
    rig.ps.createEmitter("tail", 0, 0, 0, true);
    rig.ps.attach("follower", "p", 60, 99999, 0);
    rig.ps.follow("follower", "leader");
    rig.ps.follow("tail", "follower");
    rig.ps.start("follower");
    for (int i = 0; i < 30; ++i) {
        rig.ps.setPosition("leader", 260 - 4.3f * i, 500);
        rig.frames(1);
        engine::Vec2 l = rig.ps.position("leader"), f = rig.ps.position("follower"),
                     t = rig.ps.position("tail");
        EXPECT_FLOAT_EQ(f.x, l.x);
        EXPECT_FLOAT_EQ(f.y, l.y);
        EXPECT_FLOAT_EQ(t.x, l.x) << "a follower of a follower";
    }
    EXPECT_FLOAT_EQ(rig.ps.direction("follower"), 0) << "its own direction stays";
    // The follower was created at y = 0, so even the first particle shows that the position is
    // taken over before emission in the same update.
    for (const auto& q : rig.particles()) EXPECT_FLOAT_EQ(q.y, 500) << "born where the leader is";
    // An empty leader name ends the following, and later moves of the leader no longer reach this
    // emitter.
    rig.ps.follow("follower", "");
    rig.ps.setPosition("leader", 10, 10);
    rig.frames(1);
    EXPECT_NE(rig.ps.position("follower").x, 10);
}

TEST(Emitters, UnknownNamesAreHarmless) {
    Rig rig;
    engine::Console console;
    rig.ps.setConsole(&console);
    rig.ps.setDiagnostics(true);
    rig.ps.start("nobody");
    rig.ps.attach("nobody", "p", 10, 100, 0);
    rig.ps.setPosition("nobody", 1, 1);
    rig.ps.follow("nobody", "other");
    EXPECT_FALSE(rig.ps.emitting("nobody"));
    EXPECT_EQ(rig.ps.position("nobody").x, 0);
    // With diagnostics on, a call for an unknown emitter leaves a line on the console; with them
    // off, the same call is silent, as checked at the end.
    EXPECT_TRUE(console.contains("particles: no emitter nobody"));
    // An attachment whose preset comes later emits once it exists.
    rig.ps.createEmitter("e", 100, 100, 0, true);
    rig.ps.attach("e", "later", 60, 99999, 0);
    rig.ps.start("e");
    rig.frames(10);
    EXPECT_EQ(rig.ps.liveParticles(), 0u);
    rig.ps.definePreset("later", ParticlePreset{});
    rig.frames(10);
    // Ten and not twenty: the ten frames without a preset build up no debt to be emitted at once.
    EXPECT_EQ(rig.ps.liveParticles(), 10u);
    rig.ps.setDiagnostics(false);
    console.clear();
    rig.ps.start("nobody");
    EXPECT_TRUE(console.lines().empty());
}

// The library's registered() must turn false together with its presets, as it reports on this very
// system. The frames afterwards show that no emitter is left to produce anything new.
TEST(Emitters, FullCleanUpLeavesNoEmitterPresetOrParticle) {
    Rig rig;
    wordlark::FXLibrary::Initialize(rig.ps);
    rig.ps.createEmitter("rocket", 100, 100, 270, true);
    wordlark::FXLibrary::jet(rig.ps, "rocket");
    rig.ps.start("rocket");
    rig.run(500);
    EXPECT_GT(rig.ps.liveParticles(), 0u);
    rig.ps.cleanUp();
    EXPECT_EQ(rig.ps.emitterCount(), 0u);
    EXPECT_EQ(rig.ps.presetCount(), 0u);
    EXPECT_EQ(rig.ps.liveParticles(), 0u);
    EXPECT_FALSE(wordlark::FXLibrary::registered(rig.ps));
    rig.frames(5);
    EXPECT_EQ(rig.ps.liveParticles(), 0u);
    rig.draw();
    EXPECT_TRUE(rig.renderer.calls.empty());
}

TEST(Emitters, RemovingAnEmitterLetsItsParticlesFinish) {
    Rig rig;
    rig.ps.definePreset("p", ParticlePreset{});
    rig.ps.createEmitter("e", 100, 100, 0, true);
    rig.ps.attach("e", "p", 60, 99999, 0);
    rig.ps.start("e");
    rig.run(100);
    rig.ps.removeEmitter("e");
    EXPECT_FALSE(rig.ps.hasEmitter("e"));
    EXPECT_EQ(rig.ps.liveParticles(), 6u);
    rig.run(100);
    EXPECT_EQ(rig.ps.liveParticles(), 6u);
}

// Particles take their values at birth, so writing through the preset pointer while the emitter
// runs affects only the second six.
TEST(Presets, ChangesApplyToNewParticlesOnly) {
    Rig rig({100000, 100000});
    ParticlePreset p;
    p.life = 10000;
    rig.ps.definePreset("p", p);
    rig.ps.createEmitter("e", 50000, 50000, 0, true);
    rig.ps.attach("e", "p", 60, 99999, 0);
    rig.ps.start("e");
    rig.run(100);
    rig.ps.preset("p")->fadeIn = -1;  // the new ones fade away
    rig.ps.preset("p")->tint = {1, 0, 0, 1};
    rig.ps.preset("p")->opacity = 0.5f;
    rig.run(100);
    rig.ps.stop("e");
    // The later six start at 0.5 and lose 1 per second, so they are gone after 500 ms; 600 ms
    // outlasts even the youngest of them.
    rig.run(600);
    EXPECT_EQ(rig.ps.liveParticles(), 6u) << "the first six keep the values they were born with";
    for (const auto& q : rig.particles()) EXPECT_FLOAT_EQ(q.alpha, 1.0f);
    rig.draw();
    ASSERT_EQ(rig.renderer.calls.size(), 1u);
    EXPECT_FLOAT_EQ(rig.renderer.calls[0].vertices[0].g, 1.0f) << "their tint too";
}

// ---- drawing ----------------------------------------------------------------------------------------

TEST(ParticleDrawing, OneGeometryCallPerPictureAndBlendMode) {
    Rig rig({100000, 100000});
    ParticlePreset a, b, c;
    a.pictures = b.pictures = {"images/star.png"};
    c.pictures = {"images/star.png"};
    c.blend = BlendMode::Additive;
    a.tint = {1, 0, 1, 1};
    b.tint = {0, 1, 1, 1};
    ParticlePreset d;
    d.pictures = {"images/missing.png"};
    for (auto [name, preset] : {std::pair{"a", a}, {"b", b}, {"c", c}, {"d", d}}) {
        rig.ps.definePreset(name, preset);
        rig.ps.createEmitter(name, 50000, 50000, 0, true);
        rig.ps.attach(name, name, 3000, 99999, 0);
        rig.ps.start(name);
    }
    rig.run(500);
    // Each preset gives 3000 x 0.5 = 1500 particles, and those with the missing picture are alive
    // and counted too.
    EXPECT_EQ(rig.ps.liveParticles(), 4u * 1500u);
    rig.draw();
    ASSERT_EQ(rig.renderer.calls.size(), 2u)
        << "the two normal star presets share one call; a missing picture draws nothing";
    EXPECT_EQ(rig.renderer.calls[0].blend, BlendMode::Normal);
    // Two presets of 1500 make 3000 quads, each with 4 vertices and 6 indices.
    EXPECT_EQ(rig.renderer.calls[0].vertices.size(), 4u * 3000u);
    EXPECT_EQ(rig.renderer.calls[0].indices.size(), 6u * 3000u);
    EXPECT_EQ(rig.renderer.calls[1].blend, BlendMode::Additive);
}

TEST(ParticleDrawing, QuadIsSizedScaledTintedAndPinnedByItsVerticalAnchor) {
    struct Case {
        float anchorY, top,
            bottom;  // expected edges relative to the position, for a 20 x 40 picture at scale 2
    } cases[] = {{0.5f, -40, 40}, {0, 0, 80}, {1, -80, 0}, {16, -1280, -1200}};
    for (const auto& c : cases) {
        Rig rig;
        ParticlePreset p;
        p.pictures = {"images/x.png"};
        p.width = 20;
        p.height = 40;
        p.scale = 2;
        p.anchorY = c.anchorY;
        p.tint = {0.25f, 0.5f, 0.75f, 1};
        p.opacity = 0.5f;
        rig.ps.definePreset("p", p);
        rig.emitOne("p", 100, 200);
        rig.frames(1);
        rig.draw();
        ASSERT_EQ(rig.renderer.calls.size(), 1u);
        const auto& v = rig.renderer.calls[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].x, 100 - 20);
        EXPECT_FLOAT_EQ(v[1].x, 100 + 20);
        EXPECT_NEAR(v[0].y, 200 + c.top, 1e-3f) << c.anchorY;
        EXPECT_NEAR(v[2].y, 200 + c.bottom, 1e-3f) << c.anchorY;
        EXPECT_FLOAT_EQ(v[0].r, 0.25f);
        EXPECT_FLOAT_EQ(v[0].b, 0.75f);
        EXPECT_FLOAT_EQ(v[0].a, 0.5f);
        EXPECT_EQ(rig.renderer.calls[0].texture, rig.renderer.texture("images/x.png"));
    }
}

TEST(ParticleDrawing, RotationTurnsThePictureClockwise) {
    Rig rig;
    ParticlePreset p;
    p.width = 10;
    p.height = 30;
    rig.ps.definePreset("p", p);
    rig.emitOne("p", 100, 100, 90);  // rotation 90: the tall picture lies on its side
    rig.frames(1);
    rig.draw();
    const auto& v = rig.renderer.calls.at(0).vertices;
    float xs[4], ys[4];
    for (int i = 0; i < 4; ++i) xs[i] = v[static_cast<size_t>(i)].x, ys[i] = v[static_cast<size_t>(i)].y;
    EXPECT_NEAR(*std::max_element(xs, xs + 4) - *std::min_element(xs, xs + 4), 30, 1e-3f);
    EXPECT_NEAR(*std::max_element(ys, ys + 4) - *std::min_element(ys, ys + 4), 10, 1e-3f);
    // Corner 0 starts at (-5, -15) from the centre; a clockwise quarter turn with y pointing down
    // takes it to (15, -5), so x is 100 + 15.
    EXPECT_NEAR(v[0].x, 115, 1e-3f) << "the top-left corner turns to the right";
    EXPECT_EQ(rig.renderer.calls[0].texture, nullptr) << "no picture: a plain square";
}

// The last argument hides the marker. Neither emitter has been started, so the single call of four
// vertices can only be the visible marker.
TEST(ParticleDrawing, MarkerShowsWhenNotHidden) {
    Rig rig;
    rig.ps.createEmitter("shown", 50, 60, 0, true, false);
    rig.ps.createEmitter("hidden", 50, 60, 0, true, true);
    rig.draw();
    ASSERT_EQ(rig.renderer.calls.size(), 1u);
    EXPECT_EQ(rig.renderer.calls[0].vertices.size(), 4u);
}

// ---- storage ----------------------------------------------------------------------------------------

TEST(ParticleStorage, StopsGrowingOnceWarmAndIsReusedAfterACleanUp) {
    Rig rig({100000, 100000});
    auto setUp = [&] {
        ParticlePreset p;
        p.speed = 50;
        p.spread = 360;
        p.life = 1000;
        rig.ps.definePreset("p", p);
        rig.ps.createEmitter("e", 50000, 50000, 0, true);
        rig.ps.attach("e", "p", 5000, 99999, 0);
        rig.ps.start("e");
    };
    setUp();
    rig.run(2000);
    const size_t warm = rig.ps.particleCapacity();
    EXPECT_GE(warm, rig.ps.liveParticles());
    for (int i = 0; i < 10; ++i) {
        rig.run(1000);
        EXPECT_EQ(rig.ps.particleCapacity(), warm);
    }
    rig.ps.cleanUp();
    setUp();
    // Run past the peak again, so a pool built anew beside the old one would show up as a larger
    // capacity.
    rig.run(3000);
    EXPECT_EQ(rig.ps.particleCapacity(), warm) << "the spare pool is taken again";
}

}  // namespace
