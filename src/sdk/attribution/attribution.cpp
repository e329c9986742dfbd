/*
 * Keeps attribution events and ad revenue in two places: as lines handed to a background writer
 * for the log file, and as bounded lists in memory that can be read back. One mutex guards both
 * lists and the started flag. Lines are appended while it is held, so the writer gets them in the
 * order the lists keep. Events need no start, while revenue is taken only after
 * StartAdRevenueReporting. Readers get copies, made under the lock.
 */
#include "sdk/attribution/attribution.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "sdk/analytics/line_writer.h"

namespace sdk {

namespace {

struct RecorderState {
    std::mutex mutex;
    std::deque<std::string> events;
    std::deque<AdRevenueReport> revenues;
    bool revenueStarted = false;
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

std::vector<AdRevenueReport> AttributionRecorder::revenues() const {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    return {s.revenues.begin(), s.revenues.end()};
}

// Empties the two lists only; the started flag and the log file stay as they are.
void AttributionRecorder::Clear() {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.revenues.clear();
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
    // The list keeps the name as given, line breaks included; only the file's line has them
    // replaced by spaces.
    s.events.emplace_back(eventName);
    // Each call adds one entry, so removing one is enough: at 4097 the oldest goes and 4096 stay.
    if (s.events.size() > AttributionRecorder::kCapacity) s.events.pop_front();
}

void Attribution::StartAdRevenueReporting() {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    if (!s.revenueStarted) engine::Log("Attribution: ad revenue reporting started");
    s.revenueStarted = true;
}

void Attribution::LogAdRevenue(const AdRevenueReport& report) {
    std::string line = engine::Str("ad_revenue ", report.monetizationNetwork, " network ",
                                   static_cast<int>(report.mediationNetwork), " ", report.revenue,
                                   " ", report.currency);
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    // Read under the lock that StartAdRevenueReporting sets it under; a report before the start
    // reaches neither the file nor the list.
    if (!s.revenueStarted) {
        engine::LogWarning("Attribution:LogAdRevenue: reporting was not started; dropped");
        return;
    }
    engine::Log("Attribution:LogAdRevenue: ", line);
    Writer().Append(engine::DataPath(kLogFileName), line);
    s.revenues.push_back(report);
    if (s.revenues.size() > AttributionRecorder::kCapacity) s.revenues.pop_front();
}

bool Attribution::Flush() {
    return Writer().Flush();
}

AttributionRecorder& Attribution::Recorder() {
    static AttributionRecorder recorder;
    return recorder;
}

}  // namespace sdk
