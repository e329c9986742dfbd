// Headless autoplay's speed: plays LEVELS whole levels on a fresh profile the way
// `catwalk-crown --headless --autoplay LEVELS --seed SEED` does (the best card every round),
// then prints the wall time, the game time the frames covered, levels per wall second and how
// many times faster than real time the game ran. The level lines go to stdout before it.
//
//   autoplay_bench [LEVELS [SEED]]   (50 and 3 unless given)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/autoplay.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/platform/platform.h"
#include "engine/testing/harness.h"

int main(int argc, char** argv) {
    const int levels = argc > 1 ? std::atoi(argv[1]) : 50;
    const auto seed = static_cast<uint64_t>(argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3);
    if (levels <= 0) {
        std::fprintf(stderr, "usage: autoplay_bench [LEVELS [SEED]]\n");
        return 2;
    }
    engine::testing::TempDir dataDir;
    engine::SetDataDirectory(dataDir.path());
    engine::Random::InitState(seed);
    const auto from = std::chrono::steady_clock::now();
    const int status = app::RunAutoplay(levels, app::ScriptedPlayer::Policy::Best, seed);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - from;
    // The session is down, but the frame clock keeps the time its last frame reached.
    const double game = engine::Time::realtimeSinceStartup;
    std::printf(
        "autoplay_bench: %d levels in %.3f s wall, %.1f s of game time (%lld frames): %.2f "
        "levels/s, %.0fx real time\n",
        levels, wall.count(), game, static_cast<long long>(engine::Time::frameCount),
        levels / wall.count(), game / wall.count());
    return status;
}
