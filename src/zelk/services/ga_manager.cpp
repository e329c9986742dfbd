/*
 * Sends gameplay, currency and ad events to the analytics service and ties its session and export
 * to the component's life. The static calls narrow down to the LogEvent overloads and the
 * string_view form of SetUserProperty, which are the points that reach the service. Ad events come
 * in through notifications: ObserveAdEvents subscribes to the names in kAdEvents, and
 * HandleNotification finds the row by name, reads the report and builds the parameters by the
 * row's shape. Awake starts the export before the session, OnApplicationQuit flushes, and
 * OnDestroy stops the export.
 */
#include "zelk/services/ga_manager.h"

#include <algorithm>
#include <any>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "sdk/analytics/otlp_export.h"
#include "sdk/attribution/attribution.h"
#include "zelk/services/services_settings.h"

namespace zelk {

void GAManager::LogEvent(std::string_view eventName) {
    sdk::Analytics::LogEvent(eventName);
}

void GAManager::LogEvent(std::string_view eventName, std::vector<AnalyticsParameter> parameters) {
    sdk::Analytics::LogEvent(eventName, std::move(parameters));
}

void GAManager::Checkpoint(int checkpoint) {
    // Path 0 still shows in the name: Checkpoint(7) sends "checkpoint_00_07".
    Checkpoint(0, checkpoint);
}

void GAManager::Checkpoint(int path, int checkpoint) {
    LogEvent(CheckpointName(path, checkpoint));
}

void GAManager::SetUserProperty(std::string_view name, std::string_view value) {
    sdk::Analytics::SetUserProperty(name, value);
}

void GAManager::SetUserProperty(std::string_view name, const char* value) {
    // A string_view cannot be built from a null pointer, so null is sent as an empty value.
    SetUserProperty(name, std::string_view(value ? value : ""));
}

void GAManager::SetUserProperty(std::string_view name, int value) {
    // The temporary text lives until the call returns, so the view into it stays valid for the
    // whole call.
    SetUserProperty(name, std::string_view(engine::Str(value)));
}

void GAManager::SetUserProperty(std::string_view name, long long value) {
    SetUserProperty(name, std::string_view(engine::Str(value)));
}

void GAManager::SetUserProperty(std::string_view name, bool value) {
    // The explicit string_view picks the main overload directly; a bare literal would take the
    // detour through the const char* one.
    SetUserProperty(name, std::string_view(value ? "True" : "False"));
}

void GAManager::VirtualCurrencyEarn(std::string_view currency, double value,
                                    std::string_view source) {
    // The value goes out as given, with no check for zero or negative amounts.
    LogEvent(sdk::Analytics::kEventEarnVirtualCurrency,
             {{sdk::Analytics::kParamVirtualCurrencyName, std::string(currency)},
              {sdk::Analytics::kParamValue, value},
              {"source", std::string(source)}});
}

void GAManager::VirtualCurrencySpent(std::string_view currency, double value,
                                     std::string_view itemName) {
    LogEvent(sdk::Analytics::kEventSpendVirtualCurrency,
             {{sdk::Analytics::kParamVirtualCurrencyName, std::string(currency)},
              {sdk::Analytics::kParamValue, value},
              {sdk::Analytics::kParamItemName, std::string(itemName)}});
}

// [SECTION] Ad events

namespace {

// Decides which parameters an event carries, and whether the notification's report is needed: Call
// reads the notification's data itself, the other three need a report.
enum class AdShape { Call, Unit, Error, Impression };

// One row of the event table. The views point at string literals, so they stay valid for the whole
// run.
struct AdEvent {
    std::string_view notification;
    std::string_view event;
    AdShape shape;
    std::string_view handler;  // the handler's name when it differs from the notification's
};

// Which ad notifications become which analytics events; no other ad notification sends one.
constexpr AdEvent kAdEvents[] = {
    {"OnAppOpenAdImpression", "ad_appopen_impression", AdShape::Impression, {}},
    {"OnBannerAdImpression", "ad_banner_impression", AdShape::Impression, {}},
    {"OnInterAdCall", "ad_inter_call", AdShape::Call, {}},
    {"OnInterAdLoadSuccess", "ad_inter_load_success", AdShape::Unit, {}},
    {"OnInterAdLoadFailed", "ad_inter_load_fail", AdShape::Error, {}},
    {"OnInterAdShowSuccess", "ad_inter_show_success", AdShape::Unit, {}},
    {"OnInterAdShowFailed", "ad_inter_show_fail", AdShape::Error, "OnInterShowFailed"},
    {"OnInterAdClicked", "ad_inter_click", AdShape::Unit, {}},
    {"OnInterAdImpression", "ad_inter_impression", AdShape::Impression, {}},
    {"OnMRecAdImpression", "ad_mrec_impression", AdShape::Impression, {}},
    {"OnRewardedAdCall", "ad_rewarded_call", AdShape::Call, {}},
    {"OnRewardedAdLoadSuccess", "ad_rewarded_load_success", AdShape::Unit, {}},
    {"OnRewardedAdLoadFailed", "ad_rewarded_load_fail", AdShape::Error, {}},
    {"OnRewardedAdShowSuccess", "ad_rewarded_show_success", AdShape::Unit, {}},
    {"OnRewardedAdShowFailed", "ad_rewarded_show_fail", AdShape::Error, {}},
    {"OnRewardedAdClicked", "ad_rewarded_click", AdShape::Unit, {}},
    {"OnRewardedAdReceivedReward", "ad_rewarded_complete", AdShape::Unit, {}},
    {"OnRewardedAdImpression", "ad_rewarded_impression", AdShape::Impression, {}},
    {"OnNativeAdLoadSuccess", "ad_native_load_success", AdShape::Unit, {}},
    // The native failure carries no error parameters.
    {"OnNativeAdLoadFailed", "ad_native_load_fail", AdShape::Unit, {}},
    {"OnNativeAdImpression", "ad_native_impression", AdShape::Impression, {}},
};

}  // namespace

void GAManager::ObserveAdEvents(NotificationCenter& center, AdReportReader read) {
    // The reader is stored before the first registration, so a notification that arrives from then
    // on finds it in place.
    readReport_ = std::move(read);
    for (const AdEvent& e : kAdEvents)
        center.AddObserver(this, std::string(e.notification));
}

// Returns false only for a name outside the table. A listed notification counts as handled even
// when its report is missing and no event goes out.
bool GAManager::HandleNotification(std::string_view handlerName, const Notification& notification) {
    const AdEvent* entry = nullptr;
    for (const AdEvent& e : kAdEvents)
        if (e.notification == handlerName) entry = &e;
    if (!entry) return false;
    engine::Log("GAManager:", entry->handler.empty() ? entry->notification : entry->handler);

    if (entry->shape == AdShape::Call) {
        // The pointer form of any_cast gives null instead of throwing when the data is not exactly
        // a std::string. The event is then still sent, with an empty placement.
        const auto* placement = std::any_cast<std::string>(&notification.data);
        LogEvent(entry->event, {{"placement", placement ? *placement : std::string()}});
        return true;
    }
    // Calling an empty std::function throws, so a missing reader is treated like a notification
    // without a report.
    std::optional<AdAnalyticsReport> report =
        readReport_ ? readReport_(notification) : std::nullopt;
    if (!report) {
        engine::LogWarning("GAManager:", handlerName, ": the notification carries no report");
        return true;
    }
    using sdk::Analytics;
    switch (entry->shape) {
        case AdShape::Unit:
            // The ad unit name parameter is filled with the report's adUnitId here and for errors,
            // while impressions use adUnitName.
            LogEvent(entry->event, {{Analytics::kParamAdUnitName, report->adUnitId}});
            break;
        case AdShape::Error:
            LogEvent(entry->event, {{Analytics::kParamAdUnitName, report->adUnitId},
                                    {"error_code", int64_t(report->errorCode)},
                                    {"error_msg", report->errorMessage}});
            break;
        case AdShape::Impression: {
            std::vector<AnalyticsParameter> revenue = {
                {Analytics::kParamAdPlatform, report->adPlatform},
                {Analytics::kParamAdSource, report->adSource},
                {Analytics::kParamAdUnitName, report->adUnitName},
                {Analytics::kParamAdFormat, report->adFormat},
                {Analytics::kParamValue, report->value},
                {Analytics::kParamCurrency, report->currency}};
            // The first event gets a copy of the list and the second takes the list itself. The
            // order matters: after the move, `revenue` no longer holds the parameters.
            LogEvent(entry->event, revenue);
            LogEvent(Analytics::kEventAdImpression, std::move(revenue));
            break;
        }
        // Call has already returned above; the case is here so that the switch names every shape.
        case AdShape::Call:
            break;
    }
    return true;
}

// [SECTION] Component

void GAManager::Awake() {
    SingletonComponent::Awake();
    // The export and the session are shared by the whole process, so an instance that is not
    // registered after the base Awake must not start them.
    if (!IsRegistered()) return;
    // The export starts before the session's first events, so they leave the machine too.
    const ServicesSettings& services = ServicesSettings::Instance();
    // An empty URL skips only the export; the session below starts either way.
    if (!services.analyticsExportUrl.empty()) {
        sdk::ExportOptions options;
        options.url = services.analyticsExportUrl;
        options.queueDir = engine::DataPath(kExportFolder);
        // The floor of 1 is applied before the cast, because a negative setting turned into size_t
        // would become a huge limit. Both 0 and -5 give a queue of one event.
        options.maxQueuedEvents = size_t(std::max(1, services.analyticsQueueMaxEvents));
        options.timeout = std::chrono::milliseconds(int64_t(services.requestTimeoutSeconds * 1000));
        options.serviceVersion = engine::Application::version;
        sdk::AnalyticsExport::Start(std::move(options));
    }
    sdk::Analytics::StartSession();
}

void GAManager::OnApplicationQuit() {
    // The two flushes without a time limit run first, and the delivery that may wait up to
    // kQuitDelivery for the collector comes last, so a slow collector does not hold them up.
    sdk::Analytics::Flush();
    sdk::Attribution::Flush();
    sdk::AnalyticsExport::Flush(kQuitDelivery);
}

void GAManager::OnDestroy() {
    // The same test as in Awake keeps an unregistered instance from stopping the export of the
    // registered one. It is asked before the base OnDestroy runs. Stop is also reached when no URL
    // was set and nothing was started.
    if (IsRegistered()) sdk::AnalyticsExport::Stop();
    SingletonComponent::OnDestroy();
}

std::string CheckpointName(int path, int checkpoint) {
    // The longest result fits: 11 characters of prefix, two numbers of up to 11 characters with
    // their sign, one underscore and the terminator make 35.
    char name[40];
    std::snprintf(name, sizeof name, "checkpoint_%02d_%02d", path, checkpoint);
    return name;
}

void AttributionEvent(std::string_view eventName) {
    sdk::Attribution::TrackEvent(eventName);
}

}  // namespace zelk
