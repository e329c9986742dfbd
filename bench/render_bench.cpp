// Renderer costs on the level-sized stress scene (four contestants of 13 parts and ten worn items,
// 60 props, 300 particles, 150 UI nodes), offscreen on whatever GL the machine has (Mesa's
// software GL without a GPU): the CPU time to gather what a frame draws, the time to submit a
// frame, and whole frames finished by the GL, with the draw calls they took.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/stress_scene.h"
#include "engine/backends/gl_renderer.h"
#include "engine/backends/sdl_platform.h"
#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "render_gather.h"

using namespace engine;

namespace {

// The stress scene on a virtual clock, with an invisible window and the renderer.
struct StressScene {
    engine::testing::Harness harness;
    SdlPlatform platform;
    GlRenderer renderer;
    bool ready = false;

    StressScene() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.vsync = false;
        if (!platform.Init(options) || !renderer.Init(nullptr)) return;
        app::RegisterStressScene(0);
        harness.Boot(0);
        harness.RunFor(0.5);
        renderer.RenderFrame();  // uploads meshes, fills the glyph atlas
        renderer.Finish();
        ready = true;
    }
    ~StressScene() {
        renderer.Shutdown();
        platform.Shutdown();
    }
};

void ReportFrame(benchmark::State& state, const RenderStats& stats) {
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["meshes"] = stats.meshInstances;
    state.counters["particles"] = stats.particles;
    state.counters["uiQuads"] = stats.uiQuads;
}

// What the renderer gathers on the CPU before any GL call: visible meshes, particles and the
// canvases' draw lists.
void BM_GatherFrame(benchmark::State& state) {
    StressScene scene;
    MeasureGather(state, scene.ready);
}
BENCHMARK(BM_GatherFrame)->Unit(benchmark::kMicrosecond);

// Building and submitting one frame: RenderFrame returns once every command is issued, before
// the GL has necessarily finished them.
void BM_SubmitFrame(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.renderer.RenderFrame();
        state.PauseTiming();
        scene.renderer.Finish();
        state.ResumeTiming();
    }
    ReportFrame(state, scene.renderer.stats());
}
BENCHMARK(BM_SubmitFrame)->Unit(benchmark::kMillisecond);

// Whole frames, drawn to the end: the offscreen frame rate ("fps").
void BM_FinishedFrame(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    for (auto _ : state) {
        scene.renderer.RenderFrame();
        scene.renderer.Finish();
    }
    ReportFrame(state, scene.renderer.stats());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FinishedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
