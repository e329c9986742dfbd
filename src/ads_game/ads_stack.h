// The ads stack as the start-up scene holds it: the ads manager with its mediation adapter
// (app-open ads straight from the mobile ads SDK) and its native adapter, the mobile ads SDK's
// manager, and the game's ad controller. The stack lives for the whole run; a later start-up
// scene finds it there and builds nothing.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ads_game/my_ad_controller.h"
#include "sdk/ads/ad_service.h"
#include "sdk/ads/mobile_ads.h"

// The simulated SDKs' settings the stack is built with.
struct AdsStackConfig {
    sdk::AdServiceConfig mediation;
    sdk::MobileAdsConfig mobileAds;
};

// The file of the data directory a tester puts the simulated SDKs' settings in: one JSON object
// whose keys are those of ApplyAdsSpec, {"fill": 0.5, "latency": 2, "rewarded": "close"}.
inline constexpr const char* kAdsSimulatorFile = "ads_simulator.json";

// The settings given on the command line (an ApplyAdsSpec text), applied over the file's.
void SetAdsCommandLine(std::string spec);
// What the stack is built with: the defaults, then the file's settings (a file that cannot be
// used is named in one line and left out), then the command line's.
AdsStackConfig LoadAdsStackConfig();
// Applies a tester's settings, "key=value" pairs separated by commas: fill=0..1 (both SDKs'
// fill rate), latency=SECONDS (load latency), viewer= and rewarded=watch|close|manual (how
// full-screen ads, or only rewarded ones, are treated), shows=fail (every full-screen show
// fails), sdk_key=KEY (the mediation SDK's application key). Returns "" when applied, else the
// refusal (nothing is changed then).
std::string ApplyAdsSpec(AdsStackConfig& config, std::string_view spec);

// Puts an interstitial behind each button at `paths` below `root` (a layout's root), with the
// remote switch of `scene`; a path that is not there is skipped with a warning.
void PutInterAdsBehind(engine::GameObject* root, std::initializer_list<const char*> paths,
                       OnClickInterAds::WhatIsScene scene);

// Builds the stack unless it is live already.
void BuildAdsStack(const AdsStackConfig& config);
