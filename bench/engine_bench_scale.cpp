// The engine at game scale: world-transform reads through deep rigs, component lookups,
// starting many components in one frame, and the canvas gather of a wardrobe-sized UI.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "wardrobe_ui.h"

namespace {

using namespace engine;

// [SECTION] Transforms

constexpr int kChains = 40;
constexpr int kDepth = 8;

// kChains chains of kDepth nodes under one root; returns the leaves.
std::vector<Transform*> BuildChains(Transform*& root) {
    root = &GameObject::Create("Root")->transform();
    std::vector<Transform*> leaves;
    for (int c = 0; c < kChains; ++c) {
        Transform* at = root;
        for (int d = 0; d < kDepth; ++d) {
            at = &GameObject::Create("Node", at)->transform();
            at->localPosition = {0.1f * d, 0.2f, 0.05f * c};
            at->SetLocalEulerAngles({5.0f * d, 3.0f * c, 0});
        }
        leaves.push_back(at);
    }
    return leaves;
}

// What a renderer and a world-space particle system read of each leaf every frame: the world
// matrix, the position and the three axes. Arg 0: nothing moves between frames; arg 1: the
// root turns every frame, so every cached pose is stale once a frame.
void BM_TransformReads(benchmark::State& state) {
    engine::testing::Harness harness;
    Transform* root = nullptr;
    std::vector<Transform*> leaves;
    harness.Boot([&](Scene&) { leaves = BuildChains(root); });
    bool moving = state.range(0) != 0;
    float angle = 0;
    for (auto _ : state) {
        if (moving) root->SetLocalEulerAngles({0, angle += 1, 0});
        for (Transform* t : leaves) {
            Mat4 m = t->localToWorldMatrix();
            Vec3 p = t->position();
            Vec3 f = t->forward(), r = t->right(), u = t->up();
            benchmark::DoNotOptimize(m);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(f);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(u);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChains);
    state.counters["depth"] = kDepth;
}
BENCHMARK(BM_TransformReads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// [SECTION] Components

struct PartA : Component {};
struct PartB : Component {};
struct PartC : Component {};
struct PartD : Component {};
struct PartE : Component {};
struct PartF : Component {};

// GetComponent of the last of six components on an object, and of one it does not have.
void BM_GetComponent(benchmark::State& state) {
    engine::testing::Harness harness;
    GameObject* go = nullptr;
    harness.Boot([&](Scene&) {
        go = GameObject::Create("Busy");
        go->AddComponent<PartA>();
        go->AddComponent<PartB>();
        go->AddComponent<PartC>();
        go->AddComponent<PartD>();
        go->AddComponent<PartE>();
        go->AddComponent<PartF>();
    });
    for (auto _ : state) {
        benchmark::DoNotOptimize(go->GetComponent<PartF>());
        benchmark::DoNotOptimize(go->GetComponent<Canvas>());
    }
}
BENCHMARK(BM_GetComponent);

struct Starter : Component {
    int started = 0;
    void Start() override { ++started; }
};

// Creating `n` components in one frame and running the frame that starts them.
void BM_StartManyComponents(benchmark::State& state) {
    engine::testing::Harness harness;
    harness.Boot([](Scene&) {});
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* holder = GameObject::Create("Holder");
        state.ResumeTiming();
        for (int i = 0; i < n; ++i)
            GameObject::Create("Starter", &holder->transform())->AddComponent<Starter>();
        harness.Step();
        state.PauseTiming();
        DestroyImmediate(holder);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StartManyComponents)->Arg(1000)->Arg(8000)->Unit(benchmark::kMicrosecond);

// [SECTION] UI gather

// The canvas's draw list for the wardrobe. Arg 0: the UI is unchanged between frames; arg 1:
// one price label changes every frame; arg 2: the list scrolls every frame.
void BM_UiGatherWardrobe(benchmark::State& state) {
    engine::testing::Harness harness;
    bench::WardrobeUi ui;
    harness.Boot([&](Scene&) { ui = bench::BuildWardrobeUi(); });
    harness.Step();
    UIDrawList list;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (state.range(0) == 1) ui.firstLabel->text = std::to_string(frame) + " rubies";
        if (state.range(0) == 2) ui.scroll->ScrollBy({0, (frame % 20 < 10) ? 7.0f : -7.0f});
        list.clear();
        ui.canvas->BuildDrawList(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["items"] = static_cast<double>(list.size());
}
BENCHMARK(BM_UiGatherWardrobe)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
