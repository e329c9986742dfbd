// Wall-clock time between a window run's frames, summed up as percentiles at the end of the
// run (--frame-times): the figure the frame-rate goal is measured by.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace app {

class FrameTimes {
  public:
    using Clock = std::chrono::steady_clock;

    struct Summary {
        std::size_t frames = 0;  // intervals measured
        double p50Ms = 0, p95Ms = 0, p99Ms = 0, worstMs = 0;
        double medianFps = 0;  // 1000 / p50
    };

    // One frame began at `at`; the first mark only starts the count.
    void Mark(Clock::time_point at = Clock::now());
    // Nothing when fewer than two frames were marked.
    std::optional<Summary> Summarize() const;
    // "frame times over N frames: p50 … ms, p95 … ms, p99 … ms, worst … ms (median … fps)",
    // or a line saying there were too few frames.
    std::string Report() const;

  private:
    std::optional<Clock::time_point> last_;
    std::vector<double> intervalsMs_;
};

}  // namespace app
