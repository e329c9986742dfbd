// Frame time, written by the frame loop and read by everyone. `timeScale` (0 pauses scaled time:
// Wait, tweens, fixed steps stand still) belongs to the clock's holds (time_holds.h): game code
// takes a hold instead of setting it.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    static inline float deltaTime = 0;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0;  // real seconds of this frame (capped)
    static inline double time = 0;              // scaled seconds since start
    static inline double unscaledTime = 0;      // real seconds since start (capped frames)
    static inline double realtimeSinceStartup = 0;
    static inline double fixedTime = 0;          // scaled time of the current fixed step
    static inline float fixedDeltaTime = 0.02f;  // seconds per fixed step
    static inline float timeScale = 1;
    static inline float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the loop simulates
    static inline int64_t frameCount = 0;
    static inline int64_t fixedStepCount = 0;
    static inline int targetFrameRate = 60;
    static inline bool inFixedStep = false;  // true while FixedUpdate and physics run

    // Back to the values of a fresh start (harness, scene tests).
    static void Reset();
};

}  // namespace engine
