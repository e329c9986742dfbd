// The per-frame cost of animation on a runway: four contestants, each a 13-node rig running a
// three-layer controller whose every layer keys every node, measured through the frame loop's
// UpdateAnimators call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/assets/assets.h"
#include "engine/assets/prefab.h"
#include "engine/core/frame_hooks.h"
#include "engine/core/time.h"
#include "engine/testing/harness.h"

namespace {

using namespace engine;

constexpr int kRigs = 4;

constexpr const char* kLayeredController = R"({
  "parameters": [{"name": "Speed", "type": "float", "default": 1}],
  "layers": [
    {"name": "Base", "states": [
      {"name": "Walk", "clip": "Anim/Clips/CatWalk_0.clip.json", "speedParameter": "Speed"},
      {"name": "CatWalk", "clip": "Anim/Clips/CatWalk_1.clip.json"}]},
    {"name": "Mood", "weight": 0.5, "states": [
      {"name": "Idle", "clip": "Anim/Clips/Idle_0.clip.json"},
      {"name": "Walk", "clip": "Anim/Clips/CatWalk_0.clip.json"}]},
    {"name": "Show", "weight": 0.7, "states": [
      {"name": "CatWalk", "clip": "Anim/Clips/CatWalk_1.clip.json"},
      {"name": "Win", "clip": "Anim/Clips/Win_0.clip.json"}]}]
})";

void Fail(const std::string& why) {
    std::fprintf(stderr, "anim_bench: %s\n", why.c_str());
    std::exit(1);
}

// Four character rigs from the content prefab, each running the three-layer controller.
std::vector<Animator*> MakeRunway(engine::testing::Harness& h) {
    h.Boot([](Scene&) {});
    auto prefab = Assets::LoadAsync<Prefab>("Anim/Character.prefab");
    if (!h.RunUntil([&] { return prefab.IsDone(); }, 1) || !prefab.Result()) {
        Fail("Anim/Character.prefab did not load");
    }
    std::string error;
    std::shared_ptr<const AnimatorController> controller =
        AnimatorController::Parse(kLayeredController, &error);
    if (!controller) Fail(error);
    std::vector<Animator*> animators;
    for (int i = 0; i < kRigs; ++i) {
        Animator* animator = Instantiate(*prefab.Result())->GetComponent<Animator>();
        animator->SetController(controller);
        animators.push_back(animator);
    }
    return animators;
}

void RunFrames(benchmark::State& state) {
    Time::deltaTime = 1.0f / 60.0f;
    for (auto _ : state)
        detail::UpdateAnimators();
    state.counters["rigs"] = kRigs;
}

// Every layer plays one state.
void BM_AnimatorsSteady(benchmark::State& state) {
    engine::testing::Harness h;
    MakeRunway(h);
    RunFrames(state);
}
BENCHMARK(BM_AnimatorsSteady);

// Every layer is mid cross-fade, sampling two clips: the most a frame pays.
void BM_AnimatorsCrossFading(benchmark::State& state) {
    engine::testing::Harness h;
    for (Animator* animator : MakeRunway(h)) {
        animator->CrossFade("CatWalk", 1e6f, 0);
        animator->CrossFade("Walk", 1e6f, 1);
        animator->CrossFade("Win", 1e6f, 2);
    }
    RunFrames(state);
}
BENCHMARK(BM_AnimatorsCrossFading);

}  // namespace
