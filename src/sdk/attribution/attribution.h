// The attribution service's client: named events with no values, for install and ad-revenue
// attribution. TrackEvent returns at once from any thread; the event name goes to the
// engine log and, one line per event, to the service's own log "attribution.log" in the data
// directory (written by a background writer; Flush() puts it on disk).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// The events the service received in this run, oldest first (the newest kCapacity), for tests
// and tools. Thread-safe.
class AttributionRecorder {
  public:
    static constexpr size_t kCapacity = 4096;

    std::vector<std::string> events() const;
    void Clear();
};

class Attribution {
  public:
    static constexpr const char* kLogFileName = "attribution.log";

    static void TrackEvent(std::string_view eventName);

    // Blocks until every event tracked before the call is in the log file, synced. False when
    // a write failed since the previous Flush (the failure was logged).
    static bool Flush();

    static AttributionRecorder& Recorder();
};

}  // namespace sdk
