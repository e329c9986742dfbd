// The cost of a level, headless (null backends, virtual clock), played from a fresh profile by
// the scripted player's taps (consent, start, one card a round):
//  - one frame in each state a player spends time in ("CPU" per frame): the home screen
//    waiting for the start tap, a choosing round, the rating show, and the results (the win
//    screen, then the rubies' flight and the map progress after its collect tap). Each case
//    reaches its state first and measures only frames that stay inside it; its counters say
//    where the measured frames began and ended;
//  - a whole level from the start tap to the final line, in frames of 1/60 s as fast as the
//    CPU allows, with how many times faster than real time it ran ("xRealTime"). A level is
//    about 50 ms: `--benchmark_min_time=2` plays enough of them for a steady figure.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/scripted_player.h"
#include "core/game_manager.h"
#include "engine/core/object.h"
#include "engine/testing/harness.h"
#include "engine/ui/ui.h"
#include "level/game_play_manager.h"
#include "level/level_results.h"
#include "level/map_manager.h"
#include "scenes/game_scenes.h"
#include "zelk/services/game_settings.h"

namespace {

// A fresh engine and profile with the game booted and a scripted player at its controls.
struct Level {
    engine::testing::Harness harness;
    app::ScriptedPlayer player;

    explicit Level(app::ScriptedPlayer::Goal goal = app::ScriptedPlayer::Goal::Rounds)
        : player([this] { harness.Step(); }, goal) {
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
    // The level controller of the game-play scene; null before it exists.
    GamePlayManager* Controller() {
        GameManager* gm = GameManager::FindInstance();
        return gm ? gm->gamePlayManager.get() : nullptr;
    }
    // The control at `path` can be tapped now.
    static bool CanTap(const char* path) {
        engine::GameObject* node = app::FindControl(path);
        return node && engine::IsTappable(*node);
    }

    engine::Ref<MapManager> mapManager;  // found once: a search of the scene costs a frame's worth
};

// Steps the measured frames; a frame's work is what the game does in it. Each case runs a fixed
// count of frames so that they stay inside its state; repeat a case with
// --benchmark_repetitions (bench/best_of.py asks for ten), each repetition on a fresh game.
void StepFrames(benchmark::State& state, Level& level) {
    for (auto _ : state)
        level.harness.Step();
}

// The home screen, from the frame its start button can first be tapped; nobody taps it.
void BM_HomeFrame(benchmark::State& state) {
    Level level(app::ScriptedPlayer::Goal::Consent);
    if (!level.PlayUntil([] { return Level::CanTap(app::kStartButtonPath); }, 60)) {
        state.SkipWithError("the home screen's start button never became tappable");
        return;
    }
    StepFrames(state, level);
    state.counters["stillHome"] = Level::CanTap(app::kStartButtonPath) ? 1 : 0;
}
BENCHMARK(BM_HomeFrame)->Iterations(240)->Unit(benchmark::kMicrosecond);

// Round 3: its card is picked as soon as the cards are in reach; the measured 2.5 s begin when
// the round's timer shows 75 % left and end at about 34 % left (counters timeLeftFrom and
// timeLeft), around the round's middle.
constexpr float kMidRoundFrom = 0.75f;

void BM_MidRoundFrame(benchmark::State& state) {
    Level level;
    if (!level.PlayUntil([&] { return level.player.cardsPicked() == 3; }, 120) ||
        !level.PlayUntil([] { return app::RoundTimeLeft() <= kMidRoundFrom; }, 20)) {
        state.SkipWithError("the level did not reach the middle of its third round");
        return;
    }
    state.counters["timeLeftFrom"] = app::RoundTimeLeft();
    StepFrames(state, level);
    // Still in the round: its timer has time left.
    state.counters["timeLeft"] = app::RoundTimeLeft();
}
BENCHMARK(BM_MidRoundFrame)->Iterations(150)->Unit(benchmark::kMicrosecond);

// The rating show, from its first frame: the camera tour, the points and the places (the
// ranking comes 8 s in, the summary 3 s later); the measured 10 s end before the summary.
constexpr int kRatingShowFrames = 600;

void BM_RatingShowFrame(benchmark::State& state) {
    Level level;
    if (!level.PlayUntil(
            [&] {
                GamePlayManager* controller = level.Controller();
                return controller && controller->rateFashionStarted;
            },
            300)) {
        state.SkipWithError("the level did not reach its rating show");
        return;
    }
    StepFrames(state, level);
    GamePlayManager* controller = level.Controller();
    state.counters["stillInShow"] =
        controller && controller->rateFashionStarted && !controller->ratingShowDone ? 1 : 0;
}
BENCHMARK(BM_RatingShowFrame)->Iterations(kRatingShowFrames)->Unit(benchmark::kMicrosecond);

// The results of a won level (the best card every round wins this one): the win screen from
// the summary on, while its collect button grows in; nobody taps.
void BM_WinScreenFrame(benchmark::State& state) {
    Level level;
    if (!level.PlayUntil(
            [&] {
                GamePlayManager* controller = level.Controller();
                return controller && controller->ratingShowDone;
            },
            300)) {
        state.SkipWithError("the level did not reach its results");
        return;
    }
    if (!app::FindControl("Win/CollectButton") ||
        !app::FindControl("Win/CollectButton")->activeInHierarchy()) {
        state.SkipWithError("the level was not won");
        return;
    }
    StepFrames(state, level);
    engine::GameObject* win = app::FindControl("Win");
    state.counters["winShown"] = win && win->activeInHierarchy() ? 1 : 0;
}
BENCHMARK(BM_WinScreenFrame)->Iterations(150)->Unit(benchmark::kMicrosecond);

// The collect tap's results: the rubies fly into the wallet (1.5 s) and the likes move to the
// map progress, which fills; the next popup's button can be tapped about 4.9 s after the tap,
// so the measured 4.5 s end before it (counter resultButtons: result buttons tappable then).
void BM_RubyFlightFrame(benchmark::State& state) {
    Level level;
    if (!level.PlayUntil([] { return Level::CanTap("Win/CollectButton"); }, 300) ||
        !engine::TapNode(*app::FindControl("Win/CollectButton"),
                         [&level] { level.harness.Step(); })) {
        state.SkipWithError("the win screen's collect button could not be tapped");
        return;
    }
    GamePlayManager* controller = level.Controller();
    if (!controller || controller->results->rubiesInFlight == 0) {
        state.SkipWithError("no rubies flew");
        return;
    }
    StepFrames(state, level);
    int tappable = 0;
    for (const char* path : app::kResultButtonPaths)
        tappable += Level::CanTap(path) ? 1 : 0;
    state.counters["resultButtons"] = tappable;
}
BENCHMARK(BM_RubyFlightFrame)->Iterations(270)->Unit(benchmark::kMicrosecond);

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
BENCHMARK(BM_WholeLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
