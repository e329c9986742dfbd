// The analytics service's client: named events with ordered parameters, and user properties.
// Every call returns at once, from any thread: the event is recorded in memory and queued for
// a background writer that appends it as one JSON line to "analytics.jsonl" in the data
// directory. Flush() puts the queue on disk. Events also leave the machine when the export
// to an OpenTelemetry collector is started (otlp_export.h).
//
//   sdk::Analytics::LogEvent("level_start", {{"level", 3}, {"topic", "Party"}});
//
// File lines, members in this order:
//   {"time":"2026-12-30 10:00:00","event":"level_start","params":{"level":3,"topic":"Party"}}
//   {"time":"2026-12-30 10:00:00","user_property":"user_level","value":"3"}
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk {

// A text, integer or double value. `{"level", 3}` holds an integer, `{"score", 2.5}` a double.
using ParameterValue = std::variant<std::string, int64_t, double>;

struct Parameter {
    std::string name;
    ParameterValue value;
    bool operator==(const Parameter&) const = default;
};

struct AnalyticsEvent {
    std::string name;
    std::vector<Parameter> parameters;  // in the order given
};

// What the service received in this run, for tests and tools. It keeps the newest kCapacity
// events, oldest first, and the latest value of every user property. Thread-safe.
class AnalyticsRecorder {
  public:
    static constexpr size_t kCapacity = 4096;

    std::vector<AnalyticsEvent> events() const;
    std::map<std::string, std::string> userProperties() const;
    void Clear();
};

class Analytics {
  public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // The service's predefined event and parameter names.
    static constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
    static constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
    static constexpr const char* kEventAdImpression = "ad_impression";
    static constexpr const char* kParamVirtualCurrencyName = "virtual_currency_name";
    static constexpr const char* kParamValue = "value";
    static constexpr const char* kParamItemName = "item_name";
    static constexpr const char* kParamCurrency = "currency";
    static constexpr const char* kParamAdPlatform = "ad_platform";
    static constexpr const char* kParamAdSource = "ad_source";
    static constexpr const char* kParamAdUnitName = "ad_unit_name";
    static constexpr const char* kParamAdFormat = "ad_format";

    // The events the service sends by itself when the app opens, as analytics services do:
    // "first_open" once per install (remembered in the preference store under
    // "Analytics_firstOpen"), then "session_start".
    static constexpr const char* kEventFirstOpen = "first_open";
    static constexpr const char* kEventSessionStart = "session_start";
    static void StartSession();

    static void LogEvent(std::string_view name, std::vector<Parameter> parameters = {});
    static void SetUserProperty(std::string_view name, std::string_view value);

    // Blocks until everything logged before the call is written and synced. False when a write
    // failed since the previous Flush (the failure was logged). Call it on quit; the queue is
    // also written when the process exits normally.
    static bool Flush();

    static AnalyticsRecorder& Recorder();
};

}  // namespace sdk
