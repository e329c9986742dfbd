/*
 * Builds the ads object tree once and turns a tester's settings into the config it is built with.
 * LoadAdsStackConfig starts from the defaults and puts the settings file, then the stored command
 * line text, through ApplyAdsSpec, so the later source wins key by key. SetAdsCommandLine
 * therefore has to run before LoadAdsStackConfig, and the config has to be ready at the first
 * BuildAdsStack, since a live manager keeps what it was given. PutInterAdsBehind stands apart: it
 * attaches interstitials to a layout's buttons.
 */
#include "ads_game/ads_stack.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads_game/my_ad_controller.h"
#include "ads_game/native_ads.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/str.h"
#include "engine/platform/platform.h"
#include "engine/ui/ui.h"
#include "zelk/ads/ad_events.h"
#include "zelk/ads/ads_manager.h"
#include "zelk/ads/ads_mediation.h"
#include "zelk/ads/network_adapters.h"

namespace {

constexpr const char* kAdLoadingLayout = "Layouts/AdLoading.json";
constexpr int kAdLoadingSortOrder = 31500;

}  // namespace

// The manager tree and the loading cover have separate guards, so a repeated call fills in only
// what is lacking. `config` is read only while no manager exists; later values change nothing.
void BuildAdsStack(const AdsStackConfig& config) {
    if (!zelk::AdsManager::HasInstance()) {
        auto* network = engine::GameObject::Create(zelk::NetworkAdapterManager::kClassName)
                            ->AddComponent<zelk::NetworkAdapterManager>();
        network->sdkConfig = config.mobileAds;

        engine::GameObject* managerObject = engine::GameObject::Create("AdsManager");
        auto* manager = managerObject->AddComponent<zelk::AdsManager>();
        // The adapters wait, switched off, until the manager starts them.
        engine::GameObject* mediationObject =
            engine::GameObject::Create("PrimaryMediation", &managerObject->transform());
        // Switched off before its component is added, so the settings and the app-open adapter
        // assigned below are in place by the time the object is switched on.
        mediationObject->SetActive(false);
        auto* mediation = mediationObject->AddComponent<zelk::PrimaryMediationWithDirectAppOpen>();
        mediation->serviceConfig = config.mediation;
        mediation->sdkKey = config.mediation.sdkKey;
        engine::GameObject* appOpenObject =
            engine::GameObject::Create("NetworkAppOpenAdAdapter", &mediationObject->transform());
        appOpenObject->SetActive(false);
        mediation->appOpenAdAdapter = appOpenObject->AddComponent<zelk::NetworkAppOpenAdAdapter>();
        engine::GameObject* nativeObject =
            engine::GameObject::Create("NetworkNativeAdsAdapter", &managerObject->transform());
        nativeObject->SetActive(false);
        manager->_nativeAdsAdapter = nativeObject->AddComponent<zelk::NetworkNativeAdsAdapter>();
        manager->adsMediation = mediation;
    }
    // The ad analytics hear the manager's notifications (an observer is added once).
    zelk::GAManager::Instance().ObserveAdEvents(zelk::AdsManager::NotificationCenter(),
                                                zelk::AnalyticsReportOf);
    MyAdController& controller = MyAdController::Instance();
    if (!controller.popupAdLoading) {
        // The cover before an app-open ad: above the game, below the ad's own screen.
        engine::GameObject* canvas =
            engine::GameObject::Create("Ad Loading Canvas", &controller.transform());
        canvas->AddComponent<engine::Canvas>()->sortOrder = kAdLoadingSortOrder;
        if (engine::GameObject* cover =
                engine::LoadLayout(kAdLoadingLayout, &canvas->transform())) {
            // Hidden until ShowPopupAdLoading needs it. If the layout cannot be loaded,
            // popupAdLoading stays null and that routine ends at once, so an app-open ad simply
            // comes without a cover.
            cover->SetActive(false);
            controller.popupAdLoading = cover;
        }
    }
    BuildNativePanel();
}

// Paths are looked up from `root`; a null root does nothing. Call it once per layout, because
// nothing here checks whether a button already carries an OnClickInterAds.
void PutInterAdsBehind(engine::GameObject* root, std::initializer_list<const char*> paths,
                       OnClickInterAds::WhatIsScene scene) {
    if (!root) return;
    for (const char* path : paths) {
        engine::Transform* button = root->transform().Find(path);
        if (!button) {
            engine::LogWarning("PutInterAdsBehind: no button ", path);
            continue;
        }
        auto* inter = button->gameObject().AddComponent<OnClickInterAds>();
        // OnClick reads both fields at the tap, so setting them after AddComponent is early
        // enough.
        inter->useRemoteconfig = true;
        inter->whatIsScene = scene;
    }
}

namespace {

// Accepts the text only if all of it is one number within low..high, bounds included; otherwise
// `out` keeps its value. The copy supplies the terminating zero that strtod needs and a
// string_view lacks.
bool ParseNumber(std::string_view text, double low, double high, double& out) {
    std::string copy(text);
    char* end = nullptr;
    double value = std::strtod(copy.c_str(), &end);
    // For "0.5x" strtod stops at the x, short of the end, so the text is refused. The range test
    // is negated so that NaN, for which both comparisons are false, is refused too.
    if (copy.empty() || end != copy.c_str() + copy.size() || !(value >= low && value <= high))
        return false;
    out = value;
    return true;
}

bool ParseViewer(std::string_view text, sdk::ViewerBehaviour& out) {
    if (text == "watch")
        out = sdk::ViewerBehaviour::WatchToEnd;
    else if (text == "close")
        out = sdk::ViewerBehaviour::CloseEarly;
    else if (text == "manual")
        out = sdk::ViewerBehaviour::Manual;
    else
        return false;
    return true;
}

}  // namespace

// All pairs go into a copy that replaces `config` only after the last one is accepted. With
// "fill=0.5,latency=700" the fill is taken into the copy, the latency is above 600, and the
// caller's config stays as it was.
std::string ApplyAdsSpec(AdsStackConfig& config, std::string_view spec) {
    AdsStackConfig changed = config;
    while (!spec.empty()) {
        size_t comma = spec.find(',');
        std::string_view pair = spec.substr(0, comma);
        // The last pair leaves the rest empty, which ends the loop. A trailing comma is therefore
        // accepted, while a leading or doubled one yields an empty pair and is refused.
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        size_t equals = pair.find('=');
        std::string_view key = pair.substr(0, equals);
        std::string_view value =
            equals == std::string_view::npos ? std::string_view{} : pair.substr(equals + 1);
        double number = 0;
        sdk::ViewerBehaviour viewer{};
        // Parsing is part of each condition, so a known key with a bad value falls through to the
        // refusal as an unknown key does. Fill, latency and viewer go to both SDKs, the remaining
        // keys to the mediation alone.
        if (key == "fill" && ParseNumber(value, 0, 1, number)) {
            changed.mediation.fillRate = static_cast<float>(number);
            changed.mobileAds.fillRate = static_cast<float>(number);
        } else if (key == "latency" && ParseNumber(value, 0, 600, number)) {
            changed.mediation.loadLatencySeconds = number;
            changed.mobileAds.loadLatencySeconds = number;
        } else if (key == "viewer" && ParseViewer(value, viewer)) {
            changed.mediation.viewer = viewer;
            changed.mobileAds.viewer = viewer;
        } else if (key == "rewarded" && ParseViewer(value, viewer)) {
            changed.mediation.rewardedViewer = viewer;
        } else if (key == "shows" && value == "fail") {
            changed.mediation.failShows = true;
        } else if (key == "sdk_key" && !value.empty()) {
            changed.mediation.sdkKey = std::string(value);
        } else {
            // The pair is named, but never a key's value.
            return engine::Str("\"", key == "sdk_key" ? "sdk_key=..." : pair,
                               "\": expected fill=0..1, latency=SECONDS, viewer= or "
                               "rewarded=watch|close|manual, shows=fail or sdk_key=KEY");
        }
    }
    config = changed;
    return "";
}

namespace {

std::string& CommandLineSpec() {
    static std::string spec;
    return spec;
}

// The file's object as an ApplyAdsSpec text; nothing when it is not an object of plain values.
std::optional<std::string> SpecOfFile(const std::string& text) {
    // With exceptions switched off, malformed JSON gives a discarded value, which is not an object
    // and is refused by the same test.
    nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    std::string spec;
    // {"fill": 0.5, "rewarded": "close"} becomes "fill=0.5,rewarded=close". One boolean, null,
    // array or nested object refuses the whole file.
    for (const auto& [key, value] : object.items()) {
        std::string shown;
        if (value.is_string())
            shown = value.get<std::string>();
        else if (value.is_number())
            shown = value.dump();
        else
            return std::nullopt;
        spec += engine::Str(spec.empty() ? "" : ",", key, "=", shown);
    }
    return spec;
}

}  // namespace

// The text is only stored here, replacing an earlier one; it is checked when LoadAdsStackConfig
// applies it.
void SetAdsCommandLine(std::string spec) {
    CommandLineSpec() = std::move(spec);
}

// With fill=0.5,latency=2 in the file and fill=1 on the command line, the result is fill 1 and
// latency 2. Each source is applied whole or not at all, so a refused command line still leaves
// the file's settings in force.
AdsStackConfig LoadAdsStackConfig() {
    AdsStackConfig config;
    const std::string path = engine::DataPath(kAdsSimulatorFile);
    if (std::optional<std::string> text = engine::ReadFile(path)) {
        std::optional<std::string> spec = SpecOfFile(*text);
        std::string refusal = spec ? ApplyAdsSpec(config, *spec) : "not a JSON object of values";
        if (refusal.empty())
            engine::Log("Ads: the simulated SDKs' settings of ", path, " apply");
        else
            engine::LogWarning("Ads: ", path, " is left out: ", refusal);
    }
    if (std::string refusal = ApplyAdsSpec(config, CommandLineSpec()); !refusal.empty())
        engine::LogWarning("Ads: the command line's ad settings are left out: ", refusal);
    return config;
}
