// The quiz effects in the running app: the fuse with its sparks and smoke, the faces, the "100" popup, the
// rocket with its jet, and the ground explosion; and a picture of the sparks and the jet.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/app.h"
#include "effects/decoration_presets.h"
#include "effects/lib_particle_jet.h"
#include "effects/quiz_effects.h"
#include "engine/text/bitmap_font.h"
#include "support/harness.h"
#include "support/picture_pixels.h"
#include "support/screen_readers.h"

namespace {

using wordlark::QuizEffects;
using wordlark::testing::Harness;
using wordlark::testing::PicturePixels;
using wordlark::testing::Rgba;
using wordlark::testing::TempDir;

// The quiz screen's part: its two layers, a particle system of its own and an owner token.
struct QuizStage {
    // Relies on the member order below: h is already built when this body runs, so the engine
    // exists before the groups and the particle system are made from it. The address of token goes
    // to QuizEffects as its owner key, the same key the destructor cancels by.
    QuizStage() {
        effects = eng().newGroup(*eng().stage.overlay);
        rocket = eng().newGroup(*eng().stage.overlay);
        system = eng().newParticles();
        fx = std::make_unique<QuizEffects>(h.eng(), *system, *effects, *rocket, &token);
    }
    // Cancels everything queued under the token before the members go, so that no clock callback
    // or tween outlives fx. After this body the members are destroyed in reverse order: fx first,
    // then the system and the groups, and the harness with its engine last.
    ~QuizStage() {
        eng().clock.cancelOwner(&token);
        eng().tweens.cancelOwner(&token);
        system->removeSelf();
    }
    engine::Engine& eng() { return h.eng(); }
    engine::ParticleSystem& ps() { return *system; }
    float W() { return h.app().W(); }
    float H() { return h.app().H(); }
    // Particles of a preset, read back.
    std::vector<engine::ParticleInfo> particles(const std::string& preset) {
        std::vector<engine::ParticleInfo> out;
        ps().forEachParticle([&](const engine::ParticleInfo& p) {
            // The info carries a pointer to the preset's name, so it is dereferenced to compare
            // the text and not the address.
            if (*p.preset == preset) out.push_back(p);
        });
        return out;
    }

    // Stays the first member: it must be built before, and destroyed after, everything that its
    // engine made.
    Harness h;
    // Only the address counts, as a key unique to this stage; the number itself is not read.
    int token = 0;
    engine::GroupPtr effects, rocket;
    std::shared_ptr<engine::ParticleSystem> system;
    std::unique_ptr<QuizEffects> fx;
};

TEST(QuizEffects, SetUpMakesTheFuseEmittersWithoutStartingThem) {
    QuizStage s;
    s.fx->setup_effects();
    auto& ps = s.ps();
    EXPECT_TRUE(ps.hasPreset("Sparks"));
    EXPECT_TRUE(ps.hasPreset("Smoke"));
    EXPECT_FLOAT_EQ(ps.direction(QuizEffects::kSparkEmitter), 60);
    EXPECT_FLOAT_EQ(ps.direction(QuizEffects::kSmokeEmitter), 0);
    EXPECT_FALSE(ps.emitting(QuizEffects::kSparkEmitter));
    EXPECT_FALSE(ps.emitting(QuizEffects::kSmokeEmitter));
    // A whole second is long enough for a running spark emitter to show: at 20 a second some
    // sparks would still be alive at the end.
    s.h.advance(1000);
    EXPECT_EQ(ps.liveParticles(), 0u);
}

// Follows the fuse from lighting to hiding. Its left end stays at 60 while 30 steps take it from
// 200 to 71 wide, which is 4.3 a step, so the spark emitter travels from 60 + 200 = 260 to 60 + 71
// = 131.
TEST(QuizEffects, FuseBurnsThirtyStepsWithTheSparksAtItsEnd) {
    QuizStage s;
    s.fx->setup_effects();
    s.fx->light_fuse();
    auto fuse = s.fx->fuse();
    auto bomb = s.fx->bomb();
    // Stops here if either picture is missing, since the lines below dereference both.
    ASSERT_TRUE(fuse && bomb);
    EXPECT_EQ(fuse->picture(), "images/rope.png");
    EXPECT_FLOAT_EQ(fuse->width, 200);
    EXPECT_FLOAT_EQ(fuse->height, 5);
    // x is where the anchor lies and anchor.x is a fraction of the width, so this difference is
    // the left edge wherever the anchor sits. The bomb is measured the same way.
    EXPECT_FLOAT_EQ(fuse->x - fuse->anchor.x * fuse->width, 60) << "left end";
    EXPECT_FLOAT_EQ(fuse->y, s.H() - 10);
    EXPECT_EQ(bomb->picture(), "images/bomb.png");
    EXPECT_FLOAT_EQ(bomb->x - bomb->anchor.x * bomb->width, 30) << "left edge";
    EXPECT_FLOAT_EQ(bomb->y, s.H() - 20);
    EXPECT_FLOAT_EQ(bomb->rotation, -15) << "turned anticlockwise";
    // Children are drawn in order, so the last one lies on top.
    EXPECT_EQ(s.effects->children().back(), bomb) << "the bomb lies over the fuse";
    auto& ps = s.ps();
    EXPECT_FLOAT_EQ(ps.position(QuizEffects::kSparkEmitter).x, 260);
    EXPECT_TRUE(ps.emitting(QuizEffects::kSparkEmitter));
    EXPECT_TRUE(ps.emitting(QuizEffects::kSmokeEmitter));

    for (int step = 0; step < 30; ++step) {
        s.h.advance(1000);
        s.fx->burn_fuse();
        // One frame runs after each step, so the positions are read as they stand once a frame has
        // been processed, not halfway through an update.
        s.h.frames(1);
        engine::Vec2 spark = ps.position(QuizEffects::kSparkEmitter),
                     smoke = ps.position(QuizEffects::kSmokeEmitter);
        EXPECT_FLOAT_EQ(smoke.x, spark.x) << "the smoke stays on the sparks";
        EXPECT_FLOAT_EQ(smoke.y, spark.y);
        // x plus the whole width is the right end only for an anchor at the left, which fits the
        // numbers after the loop: 60 + 71 = 131.
        EXPECT_NEAR(spark.x, fuse->x + fuse->width, 1e-3f) << "the sparks stay at the burning end";
    }
    EXPECT_NEAR(fuse->width, 71, 1e-3f);
    EXPECT_FLOAT_EQ(fuse->x - fuse->anchor.x * fuse->width, 60);
    EXPECT_NEAR(ps.position(QuizEffects::kSparkEmitter).x, 131, 1e-3f);
    EXPECT_FLOAT_EQ(ps.position(QuizEffects::kSparkEmitter).y, s.H() - 10);
    auto sparks = s.particles("Sparks");
    // 20 a second living half a second makes about 10 alive at a time; the bounds leave room for
    // where the frames fall.
    EXPECT_GE(sparks.size(), 7u);  // 20 a second, half a second each
    EXPECT_LE(sparks.size(), 12u);
    for (const auto& p : sparks) {
        EXPECT_NEAR(p.x, 131, 80) << "thrown from the burning end";
        // Turns the velocity into a heading in degrees, clockwise from straight up. The y axis
        // points down, hence -vy: a particle moving purely right has atan2(1, 0), which is 90. The
        // emitter's 60 is thus up and to the right, with sparks spread up to 45 either side; the
        // extra 0.01 is for rounding.
        float heading = std::atan2(p.vx, -p.vy) * 180 / engine::kPi;
        EXPECT_NEAR(heading, 60, 45.01f);
    }
    const size_t puffs = s.particles("Smoke").size();  // a puff a second, each fading out within 1.5 s
    EXPECT_GE(puffs, 1u);
    EXPECT_LE(puffs, 2u);

    s.fx->stop_fuse();
    EXPECT_FALSE(ps.emitting(QuizEffects::kSparkEmitter));
    EXPECT_FALSE(ps.emitting(QuizEffects::kSmokeEmitter));
    // Longer than the 1.5 s a puff can last, so anything still alive would mean that an emitter
    // kept running.
    s.h.advance(2000);
    EXPECT_EQ(ps.liveParticles(), 0u);
    // stop_fuse ends the particles only; the pictures stay until hide_bomb, which takes away the
    // fuse as well as the bomb.
    EXPECT_TRUE(fuse->visible);
    s.fx->hide_bomb();
    EXPECT_FALSE(fuse->visible);
    EXPECT_FALSE(bomb->visible);
}

// The emitters exist here but light_fuse was not called, so there is no fuse to shorten. burn_fuse
// must cope with that and leave the spark emitter at 0, where it was created.
TEST(QuizEffects, BurningAnUnlitFuseDoesNothing) {
    QuizStage s;
    s.fx->setup_effects();
    s.fx->burn_fuse();
    EXPECT_EQ(s.fx->fuse(), nullptr);
    EXPECT_FLOAT_EQ(s.ps().position(QuizEffects::kSparkEmitter).x, 0);
}

TEST(QuizEffects, EachFaceIsRemoved300MsAfterItWasDrawn) {
    QuizStage s;
    s.fx->show_face(true);
    auto happy = s.h.findPicture("images/face_happy.png");
    ASSERT_NE(happy, nullptr);
    EXPECT_FLOAT_EQ(happy->width, 150);
    EXPECT_FLOAT_EQ(happy->x, s.W() / 2);
    EXPECT_FLOAT_EQ(happy->y, s.H() / 2 - 60);
    // The two faces overlap, each with its own 300 ms. The happy one is drawn at 0 and the sad one
    // at 100, so both show at 290, only the sad one at 310, and neither at 410.
    s.h.advance(100);
    s.fx->show_face(false);
    s.h.advance(190);
    EXPECT_TRUE(s.h.shows("images/face_happy.png"));
    EXPECT_TRUE(s.h.shows("images/face_sad.png"));
    s.h.advance(20);
    EXPECT_FALSE(s.h.shows("images/face_happy.png"));
    EXPECT_TRUE(s.h.shows("images/face_sad.png"));
    s.h.advance(100);
    EXPECT_FALSE(s.h.shows("images/face_sad.png"));
    EXPECT_EQ(s.effects->numChildren(), 0u);
}

TEST(QuizEffects, ScorePopupRisesWobblesAndFadesForOneSecond) {
    QuizStage s;
    s.fx->show_score_popup(100, 300);
    ASSERT_EQ(s.effects->numChildren(), 1u);
    // The group holds plain display objects; the cast proves that the popup is bitmap text and
    // gives access to its string and its glyphs.
    auto text = std::dynamic_pointer_cast<engine::BitmapText>(s.effects->children()[0]);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "100");
    EXPECT_EQ(text->numChildren(), 3u);
    EXPECT_FLOAT_EQ(text->x, 100);
    EXPECT_FLOAT_EQ(text->y, 300);
    s.h.advance(500);
    // Halfway through its second the popup has risen 50 from 300 and lost half its alpha. The
    // tolerances cover a frame that does not land exactly on 500 ms.
    EXPECT_NEAR(text->y, 250, 1);
    EXPECT_NEAR(text->alpha, 0.5f, 0.02f);
    const auto& glyphs = text->children();
    EXPECT_NE(glyphs[0]->rotation, glyphs[1]->rotation) << "each character swings on its own";
    // 990 ms after the start the popup must still be there; the next 20 ms carry it past the full
    // second.
    s.h.advance(490);
    EXPECT_FALSE(text->isRemoved());
    s.h.advance(20);
    EXPECT_TRUE(text->isRemoved());
    EXPECT_EQ(s.effects->numChildren(), 0u);
}

TEST(QuizEffects, RocketFliesTwoSecondsWithItsJetBehind) {
    QuizStage s;
    s.fx->launch_rocket();
    auto rocket = s.fx->rocket();
    ASSERT_TRUE(rocket);
    EXPECT_EQ(rocket->picture(), "images/rocket.png");
    EXPECT_FLOAT_EQ(rocket->width, 80);
    EXPECT_FLOAT_EQ(rocket->height, 75);
    EXPECT_FLOAT_EQ(rocket->x, 60);
    EXPECT_FLOAT_EQ(rocket->y, s.H() / 2);
    // The rocket goes into its own group, not into the one shared by the fuse, the faces and the
    // popup.
    EXPECT_EQ(s.rocket->children().at(0), rocket);
    auto& ps = s.ps();
    EXPECT_TRUE(wordlark::FXLibrary::registered(ps));
    EXPECT_FLOAT_EQ(ps.direction(QuizEffects::kRocketEmitter), 270);
    EXPECT_TRUE(ps.emitting(QuizEffects::kRocketEmitter));
    // x grows by 4 a frame, so frame 60 stands at 300. y swings 25 either side of mid-height on a
    // cosine of the harness clock, not of the time since the launch, so the height depends on when
    // the rocket starts.
    for (int i = 1; i <= 60; ++i) {
        s.h.frames(1);
        EXPECT_NEAR(rocket->x, 60 + 4 * i, 1e-3f);
        EXPECT_NEAR(rocket->y, s.H() / 2 + 25 * std::cos(s.h.now() / 500), 1e-3f);
        engine::Vec2 jet = ps.position(QuizEffects::kRocketEmitter);
        // The jet is re-placed every frame at a fixed offset from the rocket: 30 to the left and
        // 20 lower.
        EXPECT_FLOAT_EQ(jet.x, rocket->x - 30);
        EXPECT_FLOAT_EQ(jet.y, rocket->y + 20);
    }
    auto flames = s.particles("JetFlame");
    ASSERT_FALSE(flames.empty());
    for (const auto& p : flames) {
        EXPECT_NEAR(p.vx, -200, 1e-3f) << "flying left, behind the rocket";
        // The nozzle is at x - 30 and the flames move left while the rocket moves right, so none
        // may be nearer than that; one unit is left for rounding.
        EXPECT_LT(p.x, rocket->x - 29);
    }
    EXPECT_FALSE(s.particles("JetSmoke").empty());
    s.h.advance(1000);
    const float stoppedAt = rocket->x;
    EXPECT_FALSE(ps.emitting(QuizEffects::kRocketEmitter));
    // Two seconds at 60 frames are 120 steps of 4, ending at 540. The tolerance is one step, for a
    // stop that falls a frame early or late.
    EXPECT_NEAR(stoppedAt, 60 + 4 * 120, 4.01f);
    s.h.advance(1000);
    EXPECT_FLOAT_EQ(rocket->x, stoppedAt) << "it stays where it stopped";
    EXPECT_FALSE(rocket->isRemoved());
    EXPECT_GT(ps.liveParticles(), 0u) << "the smoke finishes its life";
    s.h.advance(7000);
    EXPECT_EQ(ps.liveParticles(), 0u);
}

TEST(QuizEffects, RocketAfterAFullCleanUpStillHasItsJet) {
    QuizStage s;
    s.fx->launch_rocket();
    s.h.advance(500);
    s.ps().cleanUp();  // leaving the quiz or the main menu removes every preset
    EXPECT_FALSE(wordlark::FXLibrary::registered(s.ps()));
    s.fx->launch_rocket();
    s.h.advance(300);
    EXPECT_TRUE(wordlark::FXLibrary::registered(s.ps()));
    EXPECT_FALSE(s.particles("JetFlame").empty());
    EXPECT_FALSE(s.particles("JetSmoke").empty());
    // The first flight was only 500 ms old at the second launch, so its rocket must have been
    // replaced, not joined by another.
    EXPECT_EQ(s.rocket->numChildren(), 1u) << "one rocket at a time";
}

TEST(QuizEffects, CancelPendingStopsTheFlight) {
    QuizStage s;
    // Counted before the launch, so that the equal counts at the end prove cancelPending took back
    // both the per-frame task and the timer for the stop. The rocket picture itself stays, frozen
    // in place.
    const size_t tasks = s.eng().clock.frameTaskCount(), timers = s.eng().clock.timerCount();
    s.fx->launch_rocket();
    s.h.advance(200);
    s.fx->cancelPending();
    const float x = s.fx->rocket()->x;
    s.h.advance(500);
    EXPECT_FLOAT_EQ(s.fx->rocket()->x, x);
    EXPECT_EQ(s.eng().clock.frameTaskCount(), tasks);
    EXPECT_EQ(s.eng().clock.timerCount(), timers);
}

TEST(QuizEffects, GroundExplosionBurstsOnceWithItsSound) {
    QuizStage s;
    s.fx->prepareGroundExplosion();
    auto& ps = s.ps();
    EXPECT_FLOAT_EQ(ps.position(QuizEffects::kGroundEmitter).x, s.W() / 2);
    EXPECT_FLOAT_EQ(ps.position(QuizEffects::kGroundEmitter).y, s.H() - 20);
    s.h.advance(500);
    EXPECT_EQ(ps.liveParticles(), 0u) << "nothing sets it off by itself";
    size_t mark = s.h.soundMark();
    s.fx->setOffGroundExplosion();
    EXPECT_EQ(s.h.sounds(mark), std::vector<std::string>{"music/explosion2.aac"});
    // Outlasts the longest burst, the 500 ms of fire, so the count is final: 5 + 4 + 2 = 11.
    s.h.advance(600);
    EXPECT_EQ(ps.emittedCount(),
              5u + 4u + 2u);  // fire 10/s for 500 ms, sparks 20/s and smoke 10/s for 200 ms
    EXPECT_FALSE(ps.emitting(QuizEffects::kGroundEmitter)) << "it does not loop";
    ps.cleanUp();
    s.fx->setOffGroundExplosion();  // after a clean-up it is prepared again
    s.h.advance(100);
    EXPECT_FALSE(s.particles("Fire").empty());
}

// A picture to look at: the fuse's sparks, the ground explosion and the rocket's jet.
TEST(QuizEffectsPicture, SparksFireAndJet) {
    QuizStage s;
    // Added to the group before any effect, so the effects are drawn over it and a pixel of
    // another colour must come from one of them.
    auto bg = s.eng().newRect(*s.effects, s.W() / 2, s.H() / 2, s.W(), s.H());
    bg->fill = {0.08f, 0.1f, 0.2f, 1};
    s.fx->setup_effects();
    s.fx->prepareGroundExplosion();
    s.fx->light_fuse();
    // Eight steps shorten the fuse by 8 * 4.3 = 34.4, which moves its burning end from 260 to
    // about 225.6.
    for (int i = 0; i < 8; ++i) {
        s.h.advance(250);
        s.fx->burn_fuse();
    }
    s.fx->setOffGroundExplosion();
    s.fx->launch_rocket();
    s.fx->show_score_popup(s.W() / 2, s.H() / 2 - 120);
    s.h.advance(700);
    TempDir dir;
    const auto shot = pixelsShown(s.h, dir.path() + "/quiz_effects.png");
    const auto& area = s.eng().content;
    ASSERT_EQ(shot.width(), area.pixelWidth);
    ASSERT_EQ(shot.height(), area.pixelHeight);
    // The fill above in bytes: 0.08, 0.1 and 0.2 of 255 round to 20, 26 and 51. The two must be
    // changed together.
    const Rgba background{20, 26, 51, 255};
    // Counts the pixels that differ from the background in a square round a point. The point and
    // the half side are in stage units; scale and offset turn them into pixels of the picture.
    auto unlikeAround = [&](float x, float y, float half) {
        auto px = [&](float u) { return static_cast<int>(u * area.scale + area.offsetX); };
        auto py = [&](float u) { return static_cast<int>(u * area.scale + area.offsetY); };
        return shot.countUnlike(background, px(x - half), py(y - half), px(x + half), py(y + half));
    };
    EXPECT_EQ(unlikeAround(10, 10, 10), 0) << "the corner far from every effect shows the background";
    const auto& fuse = *s.fx->fuse();
    EXPECT_GT(unlikeAround(fuse.x + fuse.width, fuse.y, 20), 40) << "sparks at the fuse's burning end";
    const auto& rocket = *s.fx->rocket();
    EXPECT_GT(unlikeAround(rocket.x, rocket.y, 30), 400) << "the rocket";
    EXPECT_GT(unlikeAround(rocket.x - 50, rocket.y + 20, 20), 40) << "the jet behind the rocket";
}

}  // namespace

// A picture to look at: the spelling exercise's burst of sparks, a fifth of a second after its start.
TEST(QuizEffectsPicture, SparkBurst) {
    // Still sees QuizStage although the unnamed namespace has closed, because its names remain
    // visible in the rest of the same source file.
    QuizStage s;
    auto bg = s.eng().newRect(*s.effects, s.W() / 2, s.H() / 2, s.W(), s.H());
    bg->fill = {0.08f, 0.1f, 0.2f, 1};
    // setup_effects is not called here, as it would register the fuse's own preset under this same
    // name.
    s.ps().definePreset("Sparks", wordlark::spellingSparks());
    s.ps().createEmitter("SparkEmitter", s.W() / 2, s.H() / 2, 0, false);
    s.ps().attach("SparkEmitter", "Sparks", 100, 400, 0);
    s.ps().start("SparkEmitter");
    s.h.advance(200);
    TempDir dir;
    const auto shot = pixelsShown(s.h, dir.path() + "/spark_burst.png");
    const auto& area = s.eng().content;
    ASSERT_EQ(shot.width(), area.pixelWidth);
    const Rgba background{20, 26, 51, 255};
    // The region is laid out in pixels round the middle of the picture, so the reach of 80 stage
    // units is scaled first.
    const int cx = area.pixelWidth / 2, cy = area.pixelHeight / 2, reach = static_cast<int>(80 * area.scale);
    EXPECT_GT(shot.countUnlike(background, cx - reach, cy - reach, cx + reach, cy + reach), 100)
        << "sparks round the centre";
    EXPECT_EQ(shot.countUnlike(background, 0, 0, 40, 40), 0) << "nothing reaches the corner";
}
