// Start-up to the first drawn frame of the main menu, headless, and the cost of one frame of an empty
// screen (update only, and update plus a software draw).
#include <benchmark/benchmark.h>

#include "support/harness.h"

using namespace wordlark::testing;

static void BM_StartupToFirstMenuFrame(benchmark::State& state) {
    for (auto _ : state) {
        Harness h{HarnessOptions{.start = false}};
        h.platform().start();
        h.frames(1);
        h.platform().draw();
        benchmark::DoNotOptimize(h.scene());
    }
}
BENCHMARK(BM_StartupToFirstMenuFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

namespace {
struct Empty : engine::Scene {
    using engine::Scene::Scene;
};
}  // namespace

static void BM_EmptyScreenFrame(benchmark::State& state) {
    Harness h{HarnessOptions{.start = false}};
    h.eng().scenes.registerScene("empty", [](engine::Engine& e) { return std::make_unique<Empty>(e); });
    h.eng().scenes.gotoScene("empty");
    bool draw = state.range(0) != 0;
    for (auto _ : state) {
        h.frames(1);
        if (draw) h.platform().draw();
    }
}
BENCHMARK(BM_EmptyScreenFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
