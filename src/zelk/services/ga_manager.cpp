#include "zelk/services/ga_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/core/engine.h"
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
    Checkpoint(0, checkpoint);
}

void GAManager::Checkpoint(int path, int checkpoint) {
    LogEvent(CheckpointName(path, checkpoint));
}

void GAManager::SetUserProperty(std::string_view name, std::string_view value) {
    sdk::Analytics::SetUserProperty(name, value);
}

void GAManager::SetUserProperty(std::string_view name, const char* value) {
    SetUserProperty(name, std::string_view(value ? value : ""));
}

void GAManager::SetUserProperty(std::string_view name, int value) {
    SetUserProperty(name, std::string_view(engine::Str(value)));
}

void GAManager::SetUserProperty(std::string_view name, long long value) {
    SetUserProperty(name, std::string_view(engine::Str(value)));
}

void GAManager::SetUserProperty(std::string_view name, bool value) {
    SetUserProperty(name, std::string_view(value ? "True" : "False"));
}

void GAManager::VirtualCurrencyEarn(std::string_view currency, double value,
                                    std::string_view source) {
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

void GAManager::Awake() {
    SingletonComponent::Awake();
    if (!IsRegistered()) return;
    // The export starts before the session's first events, so they leave the machine too.
    const ServicesSettings& services = ServicesSettings::Instance();
    if (!services.analyticsExportUrl.empty()) {
        sdk::ExportOptions options;
        options.url = services.analyticsExportUrl;
        options.queueDir = engine::DataPath(kExportFolder);
        options.maxQueuedEvents = size_t(std::max(1, services.analyticsQueueMaxEvents));
        options.timeout = std::chrono::milliseconds(int64_t(services.requestTimeoutSeconds * 1000));
        options.serviceVersion = engine::Application::version;
        sdk::AnalyticsExport::Start(std::move(options));
    }
    sdk::Analytics::StartSession();
}

void GAManager::OnApplicationQuit() {
    sdk::Analytics::Flush();
    sdk::Attribution::Flush();
    sdk::AnalyticsExport::Flush(kQuitDelivery);
}

void GAManager::OnDestroy() {
    if (IsRegistered()) sdk::AnalyticsExport::Stop();
    SingletonComponent::OnDestroy();
}

std::string CheckpointName(int path, int checkpoint) {
    char name[40];
    std::snprintf(name, sizeof name, "checkpoint_%02d_%02d", path, checkpoint);
    return name;
}

void AttributionEvent(std::string_view eventName) {
    sdk::Attribution::TrackEvent(eventName);
}

}  // namespace zelk
