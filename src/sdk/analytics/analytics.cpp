/*
 * Turns each logged event or user property into one JSON line for the log file and a copy in
 * memory for the recorder. LogEvent and SetUserProperty build the line, then Send queues it on the
 * line writer and updates the recorder under one lock. LogEvent also hands the event to the
 * exporter, which ignores it unless started. The recorder state and the writer are function-local
 * statics, built on first use and shared by all callers.
 */
#include "sdk/analytics/analytics.h"

#include <deque>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/wallclock.h"
#include "engine/platform/platform.h"
#include "engine/platform/prefs.h"
#include "sdk/analytics/line_writer.h"
#include "sdk/analytics/otlp_export.h"

namespace sdk {

namespace {

using OrderedJson = nlohmann::ordered_json;

struct RecorderState {
    std::mutex mutex;
    std::deque<AnalyticsEvent> events;
    std::map<std::string, std::string> properties;
};

RecorderState& Recorded() {
    static RecorderState state;
    return state;
}

detail::LineWriter& Writer() {
    static detail::LineWriter writer;
    return writer;
}

// Invalid UTF-8 from a caller must not stop the log: it is written as U+FFFD.
std::string Dump(const OrderedJson& line) {
    // The indent of -1 keeps the object on a single line, which the one-object-per-line file
    // depends on.
    return line.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

// Records through `record` and queues `line` for the file, under the recorder's lock, so that
// the file and the recorder agree on the order of calls from several threads.
template <class Record>
void Send(const OrderedJson& line, Record&& record) {
    std::string path = engine::DataPath(Analytics::kFileName);
    std::string text = Dump(line);
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    Writer().Append(std::move(path), std::move(text));
    record(s);
}

}  // namespace

std::vector<AnalyticsEvent> AnalyticsRecorder::events() const {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    return {s.events.begin(), s.events.end()};
}

std::map<std::string, std::string> AnalyticsRecorder::userProperties() const {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    return s.properties;
}

void AnalyticsRecorder::Clear() {
    RecorderState& s = Recorded();
    std::lock_guard lock(s.mutex);
    s.events.clear();
    s.properties.clear();
}

void Analytics::StartSession() {
    constexpr const char* kFirstOpenKey = "Analytics_firstOpen";
    if (!engine::Prefs::HasKey(kFirstOpenKey)) {
        engine::Prefs::SetInt(kFirstOpenKey, 1);
        LogEvent(kEventFirstOpen);
    }
    LogEvent(kEventSessionStart);
}

void Analytics::LogEvent(std::string_view name, std::vector<Parameter> parameters) {
    OrderedJson line;
    line["time"] = engine::WallClock::Now().ToString();
    line["event"] = name;
    // This reference holds only while no further member is added to `line`: ordered_json keeps
    // members in a vector, which may move them. A parameter name given twice keeps its last value
    // here, while the recorder and the exporter get both.
    OrderedJson& params = line["params"] = OrderedJson::object();
    for (const Parameter& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    // Must come before Send, whose callback moves `parameters` away.
    AnalyticsExport::Add(name, parameters);
    Send(line, [&](RecorderState& s) {
        s.events.push_back({std::string(name), std::move(parameters)});
        // With the capacity of 4096, the 4097th event pushes out the first.
        if (s.events.size() > AnalyticsRecorder::kCapacity) s.events.pop_front();
    });
}

void Analytics::SetUserProperty(std::string_view name, std::string_view value) {
    OrderedJson line;
    line["time"] = engine::WallClock::Now().ToString();
    line["user_property"] = name;
    line["value"] = value;
    Send(line, [&](RecorderState& s) {
        s.properties.insert_or_assign(std::string(name), std::string(value));
    });
}

// Covers the log file only; the exporter has its own Flush.
bool Analytics::Flush() {
    return Writer().Flush();
}

AnalyticsRecorder& Analytics::Recorder() {
    static AnalyticsRecorder recorder;
    return recorder;
}

}  // namespace sdk
