#include "sdk/attribution/attribution.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "sdk/analytics/line_writer.h"

namespace sdk {

namespace {

struct RecorderState {
    std::mutex mutex;
    std::deque<std::string> events;
};

RecorderState& Recorded() {
    static RecorderState state;
    return state;
}

detail::LineWriter& Writer() {
    static detail::LineWriter writer;
    return writer;
}

}  // namespace

std::vector<std::string> AttributionRecorder::events() const {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    return {s.events.begin(), s.events.end()};
}

void AttributionRecorder::Clear() {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    s.events.clear();
}

void Attribution::TrackEvent(std::string_view eventName) {
    engine::Log("Attribution:TrackEvent: ", eventName);
    // One line per event, whatever the name holds.
    std::string line(eventName);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::string path = engine::DataPath(kLogFileName);

    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    Writer().Append(std::move(path), std::move(line));
    s.events.emplace_back(eventName);
    if (s.events.size() > AttributionRecorder::kCapacity) s.events.pop_front();
}

bool Attribution::Flush() {
    return Writer().Flush();
}

AttributionRecorder& Attribution::Recorder() {
    static AttributionRecorder recorder;
    return recorder;
}

}  // namespace sdk
