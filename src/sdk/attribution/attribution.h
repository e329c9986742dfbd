// The attribution service's client: named events with no values, for install and ad-revenue
// attribution. TrackEvent returns at once from any thread; the event name goes to the
// engine log and, one line per event, to the service's own log "attribution.log" in the data
// directory (written by a background writer; Flush() puts it on disk).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// The mediation networks the service takes ad revenue from, by its own codes.
enum class MediationNetwork {
    HouseMediation = 1,
    HouseMobileAds = 2,
    BrightBid = 3,
    CloudLane = 4,
    PixelRow = 5,
    NorthStage = 6,
    OrbitYield = 7,
    Lantern = 8,
    Meadow = 9,
    Harbor = 10,
    Custom = 11,
};

// One ad impression's revenue as reported to the service.
struct AdRevenueReport {
    std::string monetizationNetwork;  // the network that served the ad
    MediationNetwork mediationNetwork = MediationNetwork::Custom;
    double revenue = 0;
    std::string currency;
    std::map<std::string, std::string> extra;
};

// The events the service received in this run, oldest first (the newest kCapacity), for tests
// and tools. Thread-safe.
class AttributionRecorder {
  public:
    static constexpr size_t kCapacity = 4096;

    std::vector<std::string> events() const;
    std::vector<AdRevenueReport> revenues() const;
    void Clear();
};

class Attribution {
  public:
    static constexpr const char* kLogFileName = "attribution.log";

    static void TrackEvent(std::string_view eventName);
    // Starts taking ad revenue; reports before the start are dropped with a warning.
    static void StartAdRevenueReporting();
    // Logs the report (engine log and the service's log) and keeps it.
    static void LogAdRevenue(const AdRevenueReport& report);

    // Blocks until every event tracked before the call is in the log file, synced. False when
    // a write failed since the previous Flush (the failure was logged).
    static bool Flush();

    static AttributionRecorder& Recorder();
};

}  // namespace sdk
