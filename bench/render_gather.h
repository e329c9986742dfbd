// The renderer's CPU gather of one frame, as the render benchmarks measure it on their scenes:
// the visible meshes, the particles and the canvases' draw lists, collected afresh each time.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/render/render.h"
#include "engine/ui/ui.h"

// Times the gather while `state` runs; a scene without a GL context is skipped.
inline void MeasureGather(benchmark::State& state, bool sceneReady) {
    using namespace engine;
    if (!sceneReady) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<MeshDraw> draws;
    std::vector<ParticleDraw> particles;
    UIDrawList ui;
    for (auto _ : state) {
        draws.clear();
        particles.clear();
        ui.clear();
        RenderWorld::Collect(draws);
        RenderWorld::CollectParticles(particles);
        for (Canvas* canvas : Canvas::All())
            canvas->BuildDrawList(ui);
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["meshes"] = static_cast<double>(draws.size());
    state.counters["particles"] = static_cast<double>(particles.size());
    state.counters["uiItems"] = static_cast<double>(ui.size());
}
