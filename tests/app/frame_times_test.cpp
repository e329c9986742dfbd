/*
 * Checks the frame time summary against time points made by hand, so no real clock takes part and
 * the figures can be compared exactly.
 */
#include "app/frame_times.h"

#include <gtest/gtest.h>

namespace {

using Clock = app::FrameTimes::Clock;

TEST(FrameTimesTest, PercentilesAreNearestRankOverTheIntervalsBetweenFrames) {
    app::FrameTimes times;
    EXPECT_FALSE(times.Summarize()) << "no frame yet";
    Clock::time_point t{};
    times.Mark(t);
    EXPECT_FALSE(times.Summarize()) << "one frame has no interval";
    // 100 intervals: 90 of 16 ms, 8 of 30 ms, 2 of 50 ms.
    for (int i = 0; i < 100; ++i) {
        t += std::chrono::milliseconds(i < 90 ? 16 : i < 98 ? 30 : 50);
        times.Mark(t);
    }
    // In sorted order, ranks 1 to 90 are 16 ms, 91 to 98 are 30 ms and the last two 50 ms; ranks
    // 50 and 95 therefore give 16 and 30.
    auto s = times.Summarize();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->frames, 100u);
    EXPECT_DOUBLE_EQ(s->p50Ms, 16);
    EXPECT_DOUBLE_EQ(s->p95Ms, 30);
    EXPECT_DOUBLE_EQ(s->p99Ms, 50) << "the 99th of 100 intervals is a 50 ms one";
    EXPECT_DOUBLE_EQ(s->worstMs, 50);
    EXPECT_DOUBLE_EQ(s->medianFps, 62.5);
    EXPECT_EQ(times.Report(),
              "frame times over 100 frames: p50 16.0 ms, p95 30.0 ms, p99 50.0 ms, worst 50.0 ms "
              "(median 62.5 fps)");
}

}  // namespace
