// Particle throughput: the cost of one update (and of filling the geometry for one draw) with 1,000, 10,000
// and 100,000 live particles in steady state, per frame and per particle. love_compare.sh runs the same
// workload through LOVE's ParticleSystem and reports the ratio.
#include <benchmark/benchmark.h>

#include "engine/display/draw_context.h"
#include "engine/particles/particle_system.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;
constexpr float kLifeMs = 2000;
constexpr double kWarmUpMs = 2500;

// Counts triangles and draws nothing.
class NullRenderer : public engine::Renderer {
public:
    const engine::Texture* picture(const std::string&) override { return &texture_; }
    engine::Size pictureSize(const std::string&) override { return texture_.size; }
    bool pictureExists(const std::string&) override { return true; }
    const engine::Texture* text(const engine::TextStyle&, const std::string&) override { return nullptr; }
    engine::Size measureText(const engine::TextStyle&, const std::string&) override { return {}; }
    void drawTriangles(const engine::Texture*, std::span<const engine::Vertex> v, std::span<const int>,
                       engine::BlendMode) override {
        vertices += v.size();
        ++calls_;
    }
    void beginFrame(engine::Color) override { calls_ = 0; }  // the benchmark starts each frame itself
    void endFrame() override {}
    bool savePng(const std::string&) override { return false; }
    int drawCallsThisFrame() const override { return calls_; }
    bool renderToJpeg(const std::string&, engine::Vec2, engine::Size, const std::function<void()>&,
                      int) override {
        return false;
    }
    int loadedTextureCount() const override { return 1; }
    size_t vertices = 0;

private:
    engine::Texture texture_{16, 16, {8, 8}, nullptr};
    int calls_ = 0;
};

// The shared workload: every particle moves, slows, falls, spins, fades in and out and grows then shrinks.
// The emitter gives `live` particles a life, so that many are alive at any time.
struct Workload {
    explicit Workload(size_t live) : ps(renderer, rng, {100000, 100000}) {
        rng.seed(1);
        const engine::ParticlePreset p{
            .pictures = {"images/spark.png"},
            .speed = 50,
            .speedExtra = 50,
            .speedChange = -0.2f,
            .spread = 360,
            .weight = 0.05f,
            .opacity = 0,
            .fadeIn = 2,
            .fadeOut = -1,
            .fadeOutDelay = 1000,
            .scale = 0.5f,
            .scaleExtra = 0.5f,
            .scaleIn = 0.5f,
            .scaleOut = -0.5f,
            .scaleOutDelay = 1000,
            .randomRotation = 360,
            .spin = 90,
            .removeOffScreen = false,
            .life = kLifeMs,
        };
        ps.definePreset("p", p);
        ps.createEmitter("e", 50000, 50000, 0, true);
        ps.attach("e", "p", static_cast<float>(static_cast<double>(live) * 1000.0 / kLifeMs), 1e12, 0);
        ps.start("e");
        for (double t = 0; t < kWarmUpMs; t += kFrameMs) ps.update(kFrameMs);
    }
    NullRenderer renderer;
    engine::Random rng;
    engine::ParticleSystem ps;
};

void report(benchmark::State& state, const Workload& w) {
    const auto live = static_cast<double>(w.ps.liveParticles());
    state.counters["live"] = live;
    state.counters["per_particle"] =
        benchmark::Counter(live * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleUpdate(benchmark::State& state) {
    Workload w(static_cast<size_t>(state.range(0)));
    for (auto _ : state) w.ps.update(kFrameMs);
    report(state, w);
}
BENCHMARK(BM_ParticleUpdate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ParticleGeometry(benchmark::State& state) {
    Workload w(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        w.renderer.beginFrame({});
        engine::DrawContext ctx(w.renderer);
        w.ps.draw(ctx, engine::Affine{}, 1);
    }
    report(state, w);
    state.counters["calls"] =
        w.renderer.drawCallsThisFrame();  // of the last frame: one per picture and blend
}
BENCHMARK(BM_ParticleGeometry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
