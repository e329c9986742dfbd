// Engine core costs: one frame of the loop under load, a routine resume against a virtual
// call, and a prefab instantiation.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/assets/prefab.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/tween/tween.h"

using namespace engine;

namespace {

struct Spinner : Component {
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

struct TickOwner : Component {};

// A loaded scene with `n` updating components, `n` running routines and `n` endless tweens.
void BuildLoadedScene(int n, int* ticks) {
    SceneManager::AddScene(0, "Bench", [n, ticks](Scene&) {
        auto* owner = GameObject::Create("Owner")->AddComponent<TickOwner>();
        for (int i = 0; i < n; ++i) {
            auto* go = GameObject::Create("Object");
            go->AddComponent<Spinner>();
            owner->StartRoutine(Ticker(ticks));
            tween::LocalMoveX(go->transform(), 5.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
        }
    });
    SceneManager::LoadScene(0);
}

void BM_FrameWithThousands(benchmark::State& state) {
    engine::Init();
    int ticks = 0;
    int n = static_cast<int>(state.range(0));
    BuildLoadedScene(n, &ticks);
    RunFrame(1.0 / 60.0);  // Start runs
    for (auto _ : state)
        RunFrame(1.0 / 60.0);
    state.counters["components"] = n;
    state.counters["routines"] = RunningRoutineCount();
    state.counters["tweens"] = tween::ActiveTweenCount();
    engine::Shutdown();
}
BENCHMARK(BM_FrameWithThousands)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct Virtual {
    virtual ~Virtual() = default;
    virtual void Step(int& v) = 0;
};
struct VirtualImpl : Virtual {
    void Step(int& v) override { ++v; }
};

void BM_VirtualCall(benchmark::State& state) {
    VirtualImpl impl;
    Virtual* v = &impl;
    benchmark::DoNotOptimize(v);
    int count = 0;
    for (auto _ : state) {
        v->Step(count);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_VirtualCall);

// The bare coroutine switch under a routine: resume, one step, suspend.
struct BareTask {
    struct promise_type {
        BareTask get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

BareTask BareLoop(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await std::suspend_always{};
    }
}

void BM_BareCoroutineResume(benchmark::State& state) {
    int ticks = 0;
    BareTask task = BareLoop(&ticks);
    for (auto _ : state)
        task.handle.resume();
    benchmark::DoNotOptimize(ticks);
    task.handle.destroy();
}
BENCHMARK(BM_BareCoroutineResume);

// Routines resumed through the scheduler's update phase: one routine per phase (the phase's
// fixed cost included), and 1,000 per phase (per-routine cost reported per item).
void BM_RoutineResume(benchmark::State& state) {
    engine::Init();
    int ticks = 0;
    int n = static_cast<int>(state.range(0));
    SceneManager::AddScene(0, "Bench", [&ticks, n](Scene&) {
        auto* owner = GameObject::Create("Owner")->AddComponent<TickOwner>();
        for (int i = 0; i < n; ++i)
            owner->StartRoutine(Ticker(&ticks));
    });
    SceneManager::LoadScene(0);
    for (auto _ : state) {
        ++Time::frameCount;
        detail::ResumeRoutines(detail::WaitKind::NextFrame);
    }
    benchmark::DoNotOptimize(ticks);
    state.SetItemsProcessed(state.iterations() * n);
    engine::Shutdown();
}
BENCHMARK(BM_RoutineResume)->Arg(1)->Arg(1000);

void BM_PrefabInstantiate20(benchmark::State& state) {
    engine::Init();
    SceneManager::AddScene(0, "Bench", [](Scene&) {});
    SceneManager::LoadScene(0);
    nlohmann::json doc = {{"name", "Rack"}, {"children", nlohmann::json::array()}};
    for (int i = 0; i < 19; ++i) {
        doc["children"].push_back(
            {{"name", "Item" + std::to_string(i)}, {"transform", {{"position", {i, 0, 0}}}}});
    }
    std::string error;
    auto prefab = Prefab::FromJson("Rack", doc, error);
    if (!prefab) {
        state.SkipWithError(error.c_str());
        engine::Shutdown();
        return;
    }
    for (auto _ : state) {
        GameObject* go = Instantiate(*prefab);
        // Passed as a read-only value: the read-write form may hand back a clobbered pointer
        // in unoptimised builds.
        benchmark::DoNotOptimize(static_cast<const GameObject*>(go));
        DestroyImmediate(go);
    }
    engine::Shutdown();
}
BENCHMARK(BM_PrefabInstantiate20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
