// The one seedable random source of the game. Integer draws are uniform over [lo, hi) and
// give lo when hi <= lo; real draws are uniform over [lo, hi]. A seed plus the recorded
// inputs replays a level exactly. Main thread only, like the rest of game code.
#pragma once

#include <cstdint>

namespace engine {

struct Random {
    // Restarts the sequence. Until the first call the source is seeded from the time.
    static void InitState(uint64_t seed);
    static int Range(int lo, int hi);
    // Both ends can come out. When hi < lo the draw is over [hi, lo].
    static float Range(float lo, float hi);
    // A real draw over [0, 1], in steps of 2^-24 (every float step of [0.5, 1]).
    static float Value();
};

}  // namespace engine
