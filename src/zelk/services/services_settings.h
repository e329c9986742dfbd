// Where the game's platform services live: the remote-config server, the analytics collector
// and the page the connectivity probe fetches, with their time-outs and the analytics queue's
// cap. Authored in "Resources/ServicesSettings.json"; the command line may replace the
// addresses (--remote-config, --analytics-export, --probe-uri) before the services start. An
// empty address switches that service off: without a remote-config server the game runs on its
// saved and authored settings, without a collector analytics stay in the local file.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "zelk/services/singleton_settings_asset.h"

namespace zelk {

class ServicesSettings : public SingletonSettingsAsset<ServicesSettings> {
  public:
    static constexpr const char* kClassName = "ServicesSettings";

    std::string remoteConfigUrl;     // the settings document, e.g. http://127.0.0.1:8642/config
    std::string analyticsExportUrl;  // an OTLP/HTTP logs endpoint, e.g. http://host:4318/v1/logs
    std::string connectivityCheckUri = "https://www.example.com/";
    float requestTimeoutSeconds = 10;     // each remote-config or export request
    float probeTimeoutSeconds = 10;       // a probe that has no answer by then means no connection
    int analyticsQueueMaxEvents = 20000;  // events kept for the collector; the oldest go first

    static void VisitFields(auto& self, auto&& visit) {
        visit("remoteConfigUrl", self.remoteConfigUrl);
        visit("analyticsExportUrl", self.analyticsExportUrl);
        visit("connectivityCheckUri", self.connectivityCheckUri);
        visit("requestTimeoutSeconds", self.requestTimeoutSeconds);
        visit("probeTimeoutSeconds", self.probeTimeoutSeconds);
        visit("analyticsQueueMaxEvents", self.analyticsQueueMaxEvents);
    }
    void ReadJson(const nlohmann::json& object);
};

}  // namespace zelk
