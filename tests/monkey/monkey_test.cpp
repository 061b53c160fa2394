// Seeded random taps, drags and strokes anywhere on the content area, over every screen. Passes when
// nothing crashes (the sanitizers watch the build), every screen was reached, and the live counts of
// display objects, timers, tweens, emitters, particles, textures and sounds stay bounded.
// WORDLARK_MONKEY_MINUTES sets the virtual minutes per seed (default 3; the long run uses 30).
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "support/harness.h"

using namespace wordlark::testing;

namespace {

struct Peaks {
    size_t objects = 0, timers = 0, tweens = 0, emitters = 0, particles = 0, textures = 0, sounds = 0;
    void take(engine::Engine& e) {
        objects = std::max(objects, e.displayObjectCount());
        timers = std::max(timers, e.clock.timerCount() + e.clock.frameTaskCount());
        tweens = std::max(tweens, e.tweens.count());
        // Every screen's system counts, shown or hidden.
        size_t allEmitters = 0, allParticles = 0;
        for (const auto& layer : e.stage.particles->children()) {
            const auto& system = static_cast<const engine::ParticleSystem&>(*layer);
            allEmitters += system.emitterCount();
            allParticles += system.liveParticles();
        }
        emitters = std::max(emitters, allEmitters);
        particles = std::max(particles, allParticles);
        textures = std::max(textures, static_cast<size_t>(e.renderer.loadedTextureCount()));
        sounds = std::max(sounds, static_cast<size_t>(e.audio.loadedCount()));
    }
};

double minutesPerSeed() {
    const char* v = std::getenv("WORDLARK_MONKEY_MINUTES");
    double m = v ? std::atof(v) : 3.0;
    return m > 0 ? m : 2.0;
}

const std::set<std::string> kScreens = {"scene_play",      "scr_animals_list", "scr_fruit_list",
                                        "scr_food_list",   "scr_vocabulary",   "scr_voc_olympic",
                                        "scr_match_photo", "scr_playerinfo"};

// Runs one seed; returns the screens reached and the peaks per screen.
std::map<std::string, Peaks> runSeed(unsigned seed, double minutes, std::set<std::string>& reached) {
    Harness h{HarnessOptions{.seed = seed}};
    // The ranking service answers every request with a network failure, at once.
    h.http().responder = [](const engine::HttpRequest&) {
        return std::optional<engine::HttpAnswer>(engine::HttpAnswer{true, 0, "", "down"});
    };
    std::mt19937 rng(seed);
    auto uni = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const float W = h.app().W(), H = h.app().H();
    std::map<std::string, Peaks> peaks;
    unsigned nextTarget = seed;
    double end = h.now() + minutes * 60000.0;
    while (h.now() < end) {
        std::string screen = h.scene();
        reached.insert(screen);
        int action = std::uniform_int_distribution<int>(0, 99)(rng);
        if (action < 55) {
            h.tap(uni(0, W), uni(0, H));
        } else if (action < 70) {
            h.drag(uni(0, W), uni(0, H), uni(0, W), uni(0, H), uni(30, 600));
        } else if (action < 78) {
            // A stroke with a few turns (letters, squares).
            float x = uni(40, W - 40), y = uni(80, H - 80);
            h.press(x, y);
            for (int k = 0; k < 12; ++k) {
                x = std::clamp(x + uni(-40, 40), 0.0f, W);
                y = std::clamp(y + uni(-40, 40), 0.0f, H);
                h.move(x, y);
            }
            h.release(x, y);
        } else if (action < 82) {
            h.key(std::string(1, static_cast<char>('a' + std::uniform_int_distribution<int>(0, 25)(rng))));
        } else if (action < 85 && screen != "scene_play") {
            // Now and then go home the way a child would find it eventually, so every screen gets visits.
            h.eng().scenes.gotoScene("scene_play", {engine::Transition::SlideLeft, 100, {}});
        } else if (action < 92 && screen == "scene_play") {
            // Round robin over the menu's destinations, so each gets visits in a short run too.
            static const char* kTargets[] = {"scr_animals_list", "scr_fruit_list", "scr_food_list",
                                             "scr_voc_olympic", "scr_playerinfo"};
            h.eng().scenes.gotoScene(kTargets[nextTarget++ % 5], {engine::Transition::SlideLeft, 100, {}});
        } else if (action < 94) {
            h.platform().draw();  // drawing runs under the sanitizers too, and loads the textures
        } else {
            h.advance(uni(50, 3000));
        }
        peaks[h.scene()].take(h.eng());
    }
    return peaks;
}

}  // namespace

TEST(Monkey, SeededRandomUseStaysBoundedAndReachesEveryScreen) {
    double minutes = minutesPerSeed();
    for (unsigned seed : {11u, 23u, 47u}) {
        SCOPED_TRACE("monkey seed " + std::to_string(seed) +
                     " (replay: WORDLARK_MONKEY_SEED=" + std::to_string(seed) + ")");
        if (const char* only = std::getenv("WORDLARK_MONKEY_SEED"); only && std::to_string(seed) != only)
            continue;
        std::set<std::string> reached;
        auto peaks = runSeed(seed, minutes, reached);
        std::cout << "monkey seed " << seed << " (" << minutes << " virtual min): peaks per screen\n";
        std::cout << "  screen            objects timers tweens emitters particles textures sounds\n";
        for (const auto& [screen, p] : peaks) {
            std::printf("  %-17s %7zu %6zu %6zu %8zu %9zu %8zu %6zu\n", screen.c_str(), p.objects, p.timers,
                        p.tweens, p.emitters, p.particles, p.textures, p.sounds);
            EXPECT_LT(p.objects, 3000u) << screen;
            EXPECT_LT(p.timers, 400u) << screen;
            EXPECT_LT(p.tweens, 400u) << screen;
            EXPECT_LT(p.emitters, 20u) << screen;
            EXPECT_LT(p.particles, 20000u) << screen;
            EXPECT_LT(p.textures, 1500u) << screen;
            EXPECT_LT(p.sounds, 400u) << screen;
        }
        for (const auto& s : kScreens)
            EXPECT_TRUE(reached.count(s)) << "never reached " << s << " with seed " << seed;
    }
}
