#include "engine/core/random.h"

#include <algorithm>
#include <chrono>

namespace engine {

namespace {

// xoshiro256**: small, fast, and its 256-bit state has no short cycles for any seed but zero,
// which splitmix64 expansion never produces.
struct Xoshiro256 {
    uint64_t s[4] = {};
    bool seeded = false;

    static uint64_t SplitMix64(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

    void Seed(uint64_t seed) {
        for (uint64_t& word : s)
            word = SplitMix64(seed);
        seeded = true;
    }

    uint64_t Next() {
        if (!seeded) {
            auto now = std::chrono::system_clock::now().time_since_epoch();
            Seed(uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        }
        uint64_t result = Rotl(s[1] * 5, 7) * 9;
        uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }

    // Uniform over [0, span) for span > 0. Draws below 2^64 mod span are rejected, so every
    // remainder comes from the same number of draws.
    uint64_t Below(uint64_t span) {
        uint64_t threshold = (0 - span) % span;
        uint64_t x;
        do {
            x = Next();
        } while (x < threshold);
        return x % span;
    }
};

Xoshiro256 state;

constexpr uint64_t kValueSteps = uint64_t(1) << 24;

}  // namespace

void Random::InitState(uint64_t seed) {
    state.Seed(seed);
}

int Random::Range(int lo, int hi) {
    if (hi <= lo) return lo;
    // The span of [INT_MIN, INT_MAX) does not fit an int; work in 64 bits.
    uint64_t span = uint64_t(int64_t(hi) - int64_t(lo));
    return int(int64_t(lo) + int64_t(state.Below(span)));
}

float Random::Range(float lo, float hi) {
    uint64_t step = state.Below(kValueSteps + 1);
    if (step == kValueSteps) return hi;
    double t = double(step) / double(kValueSteps);
    float v = float(double(lo) + (double(hi) - double(lo)) * t);
    // Rounding to float may land a hair outside the ends; the ends are the promise.
    return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
}

float Random::Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace engine
