// GAManager: the game's one door to the analytics service. Features report what the player does
// through its static facade (plain events, events with parameters, numbered checkpoints,
// virtual-currency earn and spend, user properties); each call goes straight to the service on
// the caller's thread and reports no failure. AttributionEvent sends a named event to the
// attribution service.
//
//   GAManager::LogEvent("level_complete", {{"level", 12}, {"topic", "Party"}});
//   GAManager::Checkpoint(1, 10);                        // "checkpoint_01_10"
//   GAManager::VirtualCurrencyEarn("ruby", 150, "level_reward");
//
// By itself it turns the ads manager's notifications into the framework's ad events
// (ObserveAdEvents): each handler logs "GAManager:<handler>" and sends one event of four
// shapes, a call (parameter "placement"), a unit (the ad unit name), an error (ad unit name,
// "error_code", "error_msg") or an impression (the custom event, then the service's
// "ad_impression", both with ad platform, source, unit name, format, value and currency).
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdk/analytics/analytics.h"
#include "zelk/services/notification_center.h"
#include "zelk/services/singleton.h"

namespace zelk {

using AnalyticsParameter = sdk::Parameter;

// What the ad events read of an ad notification's report. The ads layer's records sit above
// this layer, so the ads layer hands GAManager a reader that fills this from its own report.
struct AdAnalyticsReport {
    std::string adUnitId;
    int errorCode = 0;  // the error record's Code (failure notifications)
    std::string errorMessage;
    // The revenue record (impression notifications).
    std::string adPlatform, adSource, adUnitName, adFormat, currency;
    double value = 0;
};
// The report of a notification, or none when it carries none.
using AdReportReader = std::function<std::optional<AdAnalyticsReport>(const Notification&)>;

// Made on demand and kept for the whole run.
class GAManager : public SingletonComponent<GAManager>, public NotificationObserver {
  public:
    static constexpr const char* kClassName = "GAManager";
    static constexpr bool kCreateOnDemand = true;
    GAManager() { dontDestroyOnLoad = true; }

    // [SECTION] Events

    static void LogEvent(std::string_view eventName);
    // The parameters arrive in the order given.
    static void LogEvent(std::string_view eventName, std::vector<AnalyticsParameter> parameters);
    // The same as Checkpoint(0, checkpoint).
    static void Checkpoint(int checkpoint);
    // The event CheckpointName(path, checkpoint), with no parameters.
    static void Checkpoint(int path, int checkpoint);

    // [SECTION] User properties

    static void SetUserProperty(std::string_view name, std::string_view value);
    // Without it a string literal would pick the bool overload.
    static void SetUserProperty(std::string_view name, const char* value);
    static void SetUserProperty(std::string_view name, int value);
    static void SetUserProperty(std::string_view name, long long value);
    // "True" or "False".
    static void SetUserProperty(std::string_view name, bool value);

    // [SECTION] Virtual currency

    // The service's earn event: currency name, value and "source".
    static void VirtualCurrencyEarn(std::string_view currency, double value,
                                    std::string_view source);
    // The service's spend event: currency name, value and item name.
    static void VirtualCurrencySpent(std::string_view currency, double value,
                                     std::string_view itemName);

    // [SECTION] Ad events

    // Registers for the ad notifications of the event table on `center` (the ads manager's);
    // `read` gives each notification's report. Registering again replaces the reader.
    void ObserveAdEvents(NotificationCenter& center, AdReportReader read);
    bool HandleNotification(std::string_view handlerName,
                            const Notification& notification) override;

    // [SECTION] Component

    // The analytics session starts with the service component, and with it the export to the
    // collector at ServicesSettings::analyticsExportUrl when one is set (its queue in
    // kExportFolder of the data directory).
    static constexpr const char* kExportFolder = "analytics_export";
    void Awake() override;
    // What was logged reaches the disk before the app goes; the collector gets up to
    // kQuitDelivery to take what is queued (the rest waits on disk for the next launch).
    static constexpr std::chrono::milliseconds kQuitDelivery{2000};
    void OnApplicationQuit() override;
    // Stops the export; its queue stays on disk.
    void OnDestroy() override;

  private:
    AdReportReader readReport_;
};

// "checkpoint_" + path + "_" + checkpoint, each number in decimal, padded with zeros to two
// digits and never cut: (1, 3) -> "checkpoint_01_03", (1, 123) -> "checkpoint_01_123".
std::string CheckpointName(int path, int checkpoint);

// Sends `eventName` to the attribution service, with no values; the service writes the same
// name to its own log.
void AttributionEvent(std::string_view eventName);

}  // namespace zelk
