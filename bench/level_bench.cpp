// The cost of a level, headless (null backends, virtual clock), played from a fresh profile by
// the scripted player's taps (consent, start, one card a round):
//  - one frame of the game-play scene in the middle of a round: four dressed contestants
//    walking, the cards shown, the likes routine and the tweens running ("CPU" per frame);
//  - a whole level from the start tap to the final line, in frames of 1/60 s as fast as the
//    CPU allows, with how many times faster than real time it ran ("xRealTime").
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/scripted_player.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "level/map_manager.h"
#include "scenes/game_scenes.h"
#include "zelk/services/game_settings.h"

namespace {

// A fresh engine and profile with the game booted and a scripted player at its controls.
struct Level {
    engine::testing::Harness harness;
    app::ScriptedPlayer player{[this] { harness.Step(); }, app::ScriptedPlayer::Goal::Rounds};

    Level() {
        zelk::GameSettings::ResetInstance();
        RegisterGameScenes();
        harness.Boot(0);
    }
    // One frame of play: the player's tap (which runs its own frames) or a plain frame.
    void Play() {
        if (!player.Act()) harness.Step();
    }
    // Plays until `done` holds; false when `timeoutSeconds` of virtual time pass first.
    bool PlayUntil(const std::function<bool()>& done, double timeoutSeconds) {
        double end = harness.clock().now() + timeoutSeconds;
        while (!done()) {
            if (harness.clock().now() >= end) return false;
            Play();
        }
        return true;
    }
    // The runway has started the rating show: the first contestant reached the final line.
    bool AtFinalLine() {
        if (!mapManager) {
            engine::GameObject* map = engine::GameObject::Find(MapManager::kObjectName);
            mapManager = map ? map->GetComponent<MapManager>() : nullptr;
        }
        return mapManager && mapManager->called;
    }

    engine::Ref<MapManager> mapManager;  // found once: a search of the scene costs a frame's worth
};

// Round 3 (9 s), from 2.5 s after its card was picked (as soon as the cards were in reach) to
// 6.5 s: the measured frames straddle the middle of the round.
constexpr double kMidRoundFrom = 2.5;
constexpr int kMidRoundFrames = 240;

void BM_MidRoundFrame(benchmark::State& state) {
    Level level;
    if (!level.PlayUntil([&] { return level.player.cardsPicked() == 3; }, 120)) {
        state.SkipWithError("the level did not reach its third round");
        return;
    }
    level.harness.RunFor(kMidRoundFrom);
    for (auto _ : state)
        level.harness.Step();
    // Still in the round: its timer has time left.
    state.counters["timeLeft"] = app::RoundTimeLeft();
}
BENCHMARK(BM_MidRoundFrame)
    ->Iterations(kMidRoundFrames)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_WholeLevel(benchmark::State& state) {
    double virtualSeconds = 0, wallSeconds = 0;
    int levels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto level = std::make_unique<Level>();
        bool started = level->PlayUntil([&] { return level->player.startTapped(); }, 120);
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the start button could not be tapped");
            break;
        }
        double from = level->harness.clock().now();
        auto wallFrom = std::chrono::steady_clock::now();
        bool finished = level->PlayUntil([&] { return level->AtFinalLine(); }, 600);
        std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallFrom;
        state.PauseTiming();
        if (!finished) {
            state.SkipWithError("the level did not reach its final line");
            break;
        }
        virtualSeconds += level->harness.clock().now() - from;
        wallSeconds += wall.count();
        ++levels;
        level.reset();
        state.ResumeTiming();
    }
    if (levels == 0) return;
    state.counters["levelSeconds"] = virtualSeconds / levels;
    state.counters["xRealTime"] = virtualSeconds / wallSeconds;
}
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
