/*
 * Turns frame start times into gaps in milliseconds as they arrive, and leaves sorting and ranking
 * to the summary, from which the text report is built.
 */
#include "app/frame_times.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameTimes::Mark(Clock::time_point at) {
    if (last_)
        intervalsMs_.push_back(std::chrono::duration<double, std::milli>(at - *last_).count());
    // Moves on at every mark, so n marks leave n - 1 intervals.
    last_ = at;
}

std::optional<FrameTimes::Summary> FrameTimes::Summarize() const {
    if (intervalsMs_.empty()) return std::nullopt;
    // Sorts a copy, so the recorded intervals keep their order of arrival.
    std::vector<double> sorted = intervalsMs_;
    std::sort(sorted.begin(), sorted.end());
    // The nearest-rank percentile: the smallest interval at least `p` of the frames stay within.
    auto at = [&sorted](double p) {
        auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        // Ranks count from 1: for 10 intervals, p95 gives ceil(9.5) = 10, so index 9.
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    };
    Summary s;
    s.frames = sorted.size();
    s.p50Ms = at(0.50);
    s.p95Ms = at(0.95);
    s.p99Ms = at(0.99);
    s.worstMs = sorted.back();
    // A median of 0 ms reports 0 fps instead of dividing by zero.
    s.medianFps = s.p50Ms > 0 ? 1000.0 / s.p50Ms : 0;
    return s;
}

std::string FrameTimes::Report() const {
    std::optional<Summary> s = Summarize();
    if (!s) return "frame times: too few frames to measure";
    char line[160];
    std::snprintf(line, sizeof line,
                  "frame times over %zu frames: p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, worst "
                  "%.1f ms (median %.1f fps)",
                  s->frames, s->p50Ms, s->p95Ms, s->p99Ms, s->worstMs, s->medianFps);
    return line;
}

}  // namespace app
